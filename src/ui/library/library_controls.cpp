/*
 * Runs the score library tab: it builds the list view, the library engine that reports rows to
 * that view, and the play list over the engine, then wires the tab's menu, buttons and
 * double-click to it. Each menu command reads the selected row's id from the view and passes it to
 * the engine. Opening, practising and saving to favourites all go through openRow with a callback
 * that gets the file's path, at once for a local row or later when a download ends. While
 * reloadAll runs, m_reloading makes refresh, search and sort do nothing, and the strip's cancel
 * stops the reload instead of a listing.
 */
#include "ui/library/library_controls.h"

#include "app/app_state.h"
#include "base/paths.h"
#include "library/favourites.h"
#include "net/service_addresses.h"
#include "score/score_player.h"
#include "ui/frame/data_folder.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/keyboard/keyboard_input.h"
#include "ui/library/favourites_controls.h"
#include "ui/score/playback_controls.h"
#include "ui/score/score_box_controls.h"
#include "ui/score/score_file_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace tastoria {
namespace {

// Each item lookup and the aboutToShow connection use this menu name, so it must equal the title
// the window's menus were built with.
const QString kListMenu = QStringLiteral("曲谱库列表");

struct SortItem {
    const char* text;
    LibrarySortStyle style;
};
// Each text is used unchanged as the action's text both when connecting and when setting check
// marks, so it must match the built item exactly, spaces included.
constexpr SortItem kSortItems[] = {
    {" 不排序", LibrarySortStyle::None},
    {"正向打乱", LibrarySortStyle::Ascending},
    {"逆向打乱", LibrarySortStyle::Descending},
};

// Every caller assumes the item exists; the assertion reports a missing one in debug builds.
QAction& item(const MainWindow& window, const QString& menu, const QString& text) {
    QAction* action = window.menus().action(menu, text);
    Q_ASSERT(action != nullptr);
    return *action;
}

} // namespace

// The header declares m_clock before m_library and m_view before m_library, so both exist when the
// engine is built from them, and m_playList comes after the engine it reads.
LibraryControls::LibraryControls(MainWindow& window, AppState& state, Parts parts)
    : m_window(window), m_state(state), m_parts(parts),
      m_tabs(window.builtControl<QTabWidget>(QStringLiteral("选择夹1"))),
      m_downloadsFolder(QString::fromStdString(dataFolderOf(state) + "/Downloads")), m_view(window),
      m_library({m_view, parts.notifier, m_clock, state.quitting, scoreServerAccess(state)},
                dataFolderOf(state) + "/vkb"),
      m_playList(m_library, parts.scoreFiles) {
    QTreeWidget& list = m_view.list();
    list.setFocusPolicy(Qt::NoFocus);
    // Mouse presses reach the viewport rather than the tree widget itself, so the filter that
    // hands focus to the window is installed there.
    list.viewport()->installEventFilter(this);
    connect(&list, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(true); });
    // A button the window does not have leaves its command unconnected rather than failing.
    if (auto* reload = window.control<QToolButton>(QStringLiteral("按钮2"))) {
        connect(reload, &QToolButton::clicked, this, &LibraryControls::reloadAll);
    }
    if (auto* cancel = window.control<QToolButton>(QStringLiteral("取消列表"))) {
        connect(cancel, &QToolButton::clicked, this, &LibraryControls::cancelListing);
    }
    connectMenu();
}

void LibraryControls::connectMenu() {
    // The handler type is generic so lambdas and member pointers both work; item asserts that the
    // action exists.
    auto on = [this](const QString& menu, const QString& text, auto handler) {
        connect(&item(m_window, menu, text), &QAction::triggered, this, handler);
    };
    on(kListMenu, QStringLiteral("&L.刷新列表"), [this] { refresh(); });
    on(kListMenu, QStringLiteral("&F.查找曲谱"), [this] { askForSearch(); });
    on(kListMenu, QStringLiteral("&D.删除"), [this] { deleteSelected(); });
    on(kListMenu, QStringLiteral("&C.取消下载"), [this] {
        if (const std::optional<std::uint64_t> id = m_view.selectedId()) {
            m_library.cancelDownload(*id);
        }
    });
    on(kListMenu, QStringLiteral("&P.欣赏所选"), [this] { openSelected(true); });
    on(kListMenu, QStringLiteral("&O.载入曲谱"), [this] { openSelected(false); });
    on(kListMenu, QStringLiteral("&B.收藏本曲"), [this] { addSelectedToFavourites(); });
    // The practise action is built here rather than by the window, parented to the menu so the
    // menu owns it, and placed just before "&B.收藏本曲".
    if (QMenu* menu = m_window.menus().menu(kListMenu)) {
        auto* practise = new QAction(tr("练习本曲"), menu);
        practise->setObjectName(QStringLiteral("练习本曲"));
        menu->insertAction(&item(m_window, kListMenu, QStringLiteral("&B.收藏本曲")), practise);
        connect(practise, &QAction::triggered, this, &LibraryControls::practiseSelected);
    }
    on(kListMenu, QStringLiteral("&X.下载当前"), [this] { downloadSelected(); });
    on(kListMenu, QStringLiteral("&Q.欣赏全部"), [this] { m_parts.player.playAll(m_playList); });
    // Each style is captured by value, so each item keeps its own style after the loop ends.
    for (const SortItem& sort : kSortItems) {
        on(kListMenu, QString::fromUtf8(sort.text),
           [this, style = sort.style] { chooseSortStyle(style); });
    }
    on(QStringLiteral("T&.选项"), QStringLiteral("&H.查看曲谱库"), [this] {
        m_parts.scoreBox.showLibrary();
        refresh();
    });
    const QString& quickSwitch = PlaybackControls::quickSwitchMenu();
    on(quickSwitch, QStringLiteral("      收藏夹      "), [this] { showTab(1); });
    on(quickSwitch, QStringLiteral("     曲谱上传"), [this] { showTab(2); });
    // The enabled states depend on the selection, so they are worked out each time just before the
    // menu opens.
    connect(m_window.menus().menu(kListMenu), &QMenu::aboutToShow, this,
            &LibraryControls::updateMenu);
}

ScoreServerAccess LibraryControls::scoreServerAccess(AppState& state) {
    // The address is not cached: each call reads User.ini and services.ini again, and state is
    // captured by reference, so it must outlive the returned access.
    auto address = [&state] {
        return serviceAddress(NetworkService::Scores, state.userIni,
                              resourcesDirectory() + "/services.ini");
    };
    return {&state.http, address, HttpClient::kStallLimit};
}

void LibraryControls::showTab(int index) {
    m_tabs.show();
    m_tabs.setCurrentIndex(index);
}

std::optional<LibraryRow> LibraryControls::selectedRow() const {
    const std::optional<std::uint64_t> id = m_view.selectedId();
    // Empty both when nothing is selected and when the engine no longer has a row with that id.
    return id ? m_library.row(*id) : std::nullopt;
}

void LibraryControls::refresh() {
    if (!m_reloading) {
        m_library.refresh();
    }
}

void LibraryControls::updateMenu() {
    const std::optional<LibraryRow> row = selectedRow();
    // With no selection the download item stays enabled; a "网络" row enables it and a "本地" row
    // disables it.
    item(m_window, kListMenu, QStringLiteral("&X.下载当前"))
        .setEnabled(!row || fromGbk(row->state) != QStringLiteral("本地"));
    item(m_window, kListMenu, QStringLiteral("&C.取消下载"))
        .setEnabled(row && fromGbk(row->state) == QStringLiteral("下载中"));
}

// The keyboard is detached while the box is open, so typing into it plays nothing; a search
// that starts a listing attaches it again, a cancelled one leaves that to the next activation.
void LibraryControls::askForSearch() {
    if (m_reloading) {
        return;
    }
    QTreeWidget& list = m_view.list();
    // The list is disabled until the box closes, so it takes no clicks meanwhile.
    list.setEnabled(false);
    m_parts.keyboardInput.detach();
    QInputDialog box(&m_window);
    box.setWindowTitle(tr("曲谱查找"));
    box.setLabelText(
        tr("  请输入您要查找的曲谱名称或者曲谱制作者的昵称，然后点击确认输入进行查找。"));
    box.setTextValue(fromGbk(m_library.searchText()));
    const bool confirmed = box.exec() == QDialog::Accepted;
    list.setEnabled(true);
    // The keyboard is attached again only when the search really starts a listing; a refused or
    // cancelled search leaves it detached.
    if (confirmed && m_library.search(toGbk(box.textValue()))) {
        m_parts.keyboardInput.attach();
    }
}

void LibraryControls::chooseSortStyle(LibrarySortStyle style) {
    if (m_reloading) {
        return;
    }
    for (const SortItem& sort : kSortItems) {
        // Only the chosen style gets a check mark, so exactly one of the items stays checked.
        setCheckMark(&item(m_window, kListMenu, QString::fromUtf8(sort.text)), sort.style == style);
    }
    m_library.setSortStyle(style);
    refresh();
}

void LibraryControls::deleteSelected() {
    if (const std::optional<std::uint64_t> id = m_view.selectedId()) {
        m_library.deleteRow(*id, m_trash);
    }
}

// A local row opens the file it was listed from; a server row opens the file its download wrote,
// when the download ends, unless a later command has started waiting meanwhile.
void LibraryControls::openSelected(bool play) {
    if (const std::optional<std::uint64_t> id = m_view.selectedId()) {
        // The callback may run long after this returns, once a download ends, so it captures play
        // by value.
        const RowOpening opening =
            m_library.openRow(*id, [this, play](const std::string& file) { openFile(file, play); });
        if (opening == RowOpening::Downloading) {
            tellDownloading();
        }
    }
}

void LibraryControls::openFile(const std::string& file, bool play) {
    const bool loaded = m_parts.scoreFiles.load(file, true);
    // Playing starts only after a successful load, but the score box is shown either way.
    if (loaded && play) {
        m_parts.player.togglePlay();
    }
    m_parts.scoreBox.showScoreBox();
}

void LibraryControls::practiseSelected() {
    if (const std::optional<std::uint64_t> id = m_view.selectedId()) {
        // practiceRequested is emitted only when the load succeeds.
        const RowOpening opening = m_library.openRow(*id, [this](const std::string& file) {
            if (m_parts.scoreFiles.load(file, true)) {
                m_parts.scoreBox.showScoreBox();
                emit practiceRequested();
            }
        });
        if (opening == RowOpening::Downloading) {
            tellDownloading();
        }
    }
}

void LibraryControls::downloadSelected() {
    if (const std::optional<std::uint64_t> id = m_view.selectedId()) {
        m_library.downloadRow(*id);
    }
}

void LibraryControls::tellDownloading() {
    m_parts.notifier.show(gbk("曲谱文件下载中，请稍候进行操作！"), 0);
}

void LibraryControls::addSelectedToFavourites() {
    const std::optional<LibraryRow> row = selectedRow();
    if (!row) {
        return;
    }
    // The dialog opens in a category the favourites tab lists: the one selected there, else
    // "我的收藏", made on demand.
    QString folder = m_downloadsFolder;
    // The downloads folder is the fallback start place, so it is created before the dialog may
    // open in it.
    QDir().mkpath(folder);
    // Before setFavourites is called there is no favourites tab, and the dialog opens in the
    // downloads folder.
    if (m_favourites != nullptr) {
        if (const std::optional<std::string> category = m_favourites->folderForNewFavourite()) {
            folder = QString::fromStdString(*category);
        }
    }
    QFileDialog dialog(&m_window, tr("选择收藏目录"), folder, tr("曲谱文件 (*.vkb)"));
    dialog.setObjectName(QStringLiteral("通用对话框1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vkb"));
    dialog.selectFile(fromGbk(row->name));
    // A cancelled dialog or an empty selection saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // encodeName turns the chosen name into the local file name encoding used by the std::string
    // paths.
    const std::string target = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    // A copy the favourites tab would never show is no favourite: say so and copy nothing.
    if (m_favourites != nullptr && !m_favourites->favourites().isInCategory(target)) {
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("警告"),
            QStringLiteral("收藏没有保存：请把曲谱保存在“我的收藏”中的某个分类文件夹里，"
                           "收藏夹只列出分类文件夹中的曲谱。"),
            QMessageBox::Ok, &m_window);
        box.exec();
        return;
    }
    // The copy runs in the callback, so for a server row it waits until the download has written
    // the file.
    const RowOpening opening = m_library.openRow(
        row->id, [this, target](const std::string& file) { copyIntoFavourites(file, target); });
    if (opening == RowOpening::Downloading) {
        tellDownloading();
    }
}

void LibraryControls::copyIntoFavourites(const std::string& file, const std::string& target) {
    // A failed copy shows no message and leaves the favourites list unchanged.
    if (copyScoreFile(file, target)) {
        if (m_favourites != nullptr) {
            m_favourites->favouriteAdded(target);
        }
        QMessageBox box(QMessageBox::Information, tr("提示"), tr("添加收藏成功！"), QMessageBox::Ok,
                        &m_window);
        box.exec();
    }
}

// Each file is opened into the window in turn, as the window thread's own work; the window is
// repainted and handles its events between two files, so it stays closable (quitting ends the
// reload), and the strip counts along.
void LibraryControls::reloadAll() {
    if (m_reloading) {
        return;
    }
    m_reloading = true;
    // Counting starts from the engine's own list of files, taken after beginReload.
    m_library.beginReload();
    const std::vector<FolderEntry> files = m_library.filesToReload();
    // Cleared here so an earlier cancel does not stop this reload; cancelListing sets it from
    // inside processEvents.
    m_reloadCancelled = false;
    QStringList skipped;
    // Quitting and cancelling are checked before each file, so either stops the loop between two
    // files.
    for (std::size_t i = 0; i < files.size() && !m_state.quitting && !m_reloadCancelled; ++i) {
        // For three files the strip gets 0, 1 and 2 of 3, each before its file is loaded.
        m_library.reloadProgress(i, files.size());
        QCoreApplication::processEvents();
        // A true result means the file was skipped as damaged, and its name is kept for the
        // message at the end.
        if (m_parts.scoreFiles.reload(files[i].path)) {
            skipped.push_back(fromGbk(files[i].name));
        }
    }
    m_library.endReload();
    // Cleared before refresh, which would otherwise do nothing.
    m_reloading = false;
    // The scores are still there, some now in the current form: show them again.
    refresh();
    // The damaged files, named together once the reload is over, rather than a box for each.
    if (!skipped.empty() && !m_state.quitting) {
        // With 25 skipped files the message lists the first 20 names, then a line giving the total
        // of 25.
        constexpr qsizetype kNamed = 20;
        QStringList names = skipped.mid(0, kNamed);
        if (skipped.size() > kNamed) {
            names.append(QStringLiteral("……（共 %1 个文件）").arg(skipped.size()));
        }
        QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"),
                        QStringLiteral("以下曲谱文件已损坏，没有重新载入：\n") +
                            names.join(QLatin1Char('\n')),
                        QMessageBox::Ok, &m_window);
        box.exec();
    }
}

// The strip's "取消": a listing waiting for the server ends at once (the local rows stay); a
// reload ends after the file it is at.
void LibraryControls::cancelListing() {
    if (m_reloading) {
        // The loop sees the flag at its next check, so the file being loaded is finished first.
        m_reloadCancelled = true;
        return;
    }
    m_library.stop();
}

bool LibraryControls::eventFilter(QObject* watched, QEvent* event) {
    // A left press moves focus to the main window so key presses reach it; the event still goes on
    // to the list, so the click also selects.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_window.setFocus(Qt::MouseFocusReason);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tastoria
