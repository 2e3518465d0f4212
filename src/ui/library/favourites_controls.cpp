/*
 * Drives the favourites tab: a list of categories and a tree of favourite scores, with the folder
 * work left to m_favourites. The category list is filled at once from refreshCategories. Score
 * rows arrive through favouritesCleared and favouritesAdded, which queue their work onto this
 * object's thread. Category items keep their folder in kPathRole and their raw name in kNameRole;
 * score items keep their file in kPathRole, all as byte strings. A chosen score is opened through
 * ScoreFileControls and shown with ScoreBoxControls, then played by ScorePlayer or handed to
 * practice.
 */
#include "ui/library/favourites_controls.h"

#include "app/app_state.h"
#include "score/score_player.h"
#include "ui/frame/data_folder.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/score/score_box_controls.h"
#include "ui/score/score_file_controls.h"

#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace tastoria {
namespace {

// The roles hold raw bytes, so folder paths and names come back as the same std::string that was
// stored.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
const QString kCategoryMenu = QStringLiteral("收藏");
const QString kScoreMenu = QStringLiteral("收藏曲谱");

std::string pathOf(const QListWidgetItem* item) {
    return item->data(kPathRole).toByteArray().toStdString();
}

std::string pathOf(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toByteArray().toStdString();
}

QListWidgetItem* makeCategoryItem(const FavouriteCategory& category) {
    auto* item = new QListWidgetItem(fromGbk(category.name));
    item->setData(kPathRole, QByteArray::fromStdString(category.folder));
    item->setData(kNameRole, QByteArray::fromStdString(category.name));
    // The editable flag lets editItem start a rename. Edit triggers are off, so only the rename
    // commands open an editor.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

} // namespace

FavouritesControls::FavouritesControls(MainWindow& window, AppState& state,
                                       ScoreFileControls& scoreFiles, ScorePlayer& player,
                                       ScoreBoxControls& scoreBox)
    : m_window(window), m_scoreFiles(scoreFiles), m_player(player), m_scoreBox(scoreBox),
      m_tabs(window.builtControl<QTabWidget>(QStringLiteral("选择夹1"))),
      m_categories(window.builtControl<QListWidget>(QStringLiteral("收藏分类"))),
      m_scores(window.builtControl<QTreeWidget>(QStringLiteral("曲谱列表框1"))),
      m_favourites(*this, state.quitting, dataFolderOf(state) + "/Downloads") {
    // Every letter plays a note: the lists never take the keyboard, and nothing but the rename
    // commands starts an edit.
    for (QAbstractItemView* view :
         std::initializer_list<QAbstractItemView*>{&m_categories, &m_scores}) {
        view->setFocusPolicy(Qt::NoFocus);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    connect(&m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The second tab is the favourites tab. Each switch to it rebuilds the categories and
        // shows the first one.
        if (index == 1) {
            refreshAndShowFirst();
        }
    });
    // A change of selection passes byUser as false and a double-click as true. The flag goes on to
    // Favourites::showCategory.
    connect(&m_categories, &QListWidget::currentRowChanged, this, [this] { showCategory(false); });
    connect(&m_categories, &QListWidget::itemDoubleClicked, this, [this] { showCategory(true); });
    // itemChanged fires when an edit is committed. This is why the code that fills the list blocks
    // its signals.
    connect(&m_categories, &QListWidget::itemChanged, this, &FavouritesControls::renameCategory);
    connect(&m_scores, &QTreeWidget::itemChanged, this, &FavouritesControls::renameFavourite);
    connect(&m_scores, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A row whose first column is empty is not opened.
        if (item != nullptr && !item->text(0).isEmpty()) {
            openFavourite(true);
        }
    });
    connectMenus();
}

void FavouritesControls::connectMenus() {
    const MainMenus& menus = m_window.menus();
    auto on = [this, &menus](const QString& menu, const QString& text, auto handler) {
        connect(menus.action(menu, text), &QAction::triggered, this, handler);
    };
    on(kCategoryMenu, QStringLiteral("刷新显示"), [this] { refreshAndShowFirst(); });
    on(kCategoryMenu, QStringLiteral("重命名"), [this] {
        if (QListWidgetItem* item = m_categories.currentItem()) {
            m_categories.editItem(item);
        }
    });
    on(kCategoryMenu, QStringLiteral("新建分类"), [this] { newCategory(); });
    on(kCategoryMenu, QStringLiteral("删除分类"), [this] { deleteCategory(); });
    on(kScoreMenu, QStringLiteral("增加收藏"), [this] { addFromFile(); });
    on(kScoreMenu, QStringLiteral("载入曲谱"), [this] { openFavourite(false); });
    on(kScoreMenu, QStringLiteral("演奏曲谱"), [this] { openFavourite(true); });
    // The practice command goes in just before the score menu's "刷新显示". It is only added when that
    // menu exists.
    if (QMenu* menu = menus.menu(kScoreMenu)) {
        auto* practise = new QAction(tr("练习本曲"), menu);
        practise->setObjectName(QStringLiteral("练习本曲"));
        menu->insertAction(menus.action(kScoreMenu, QStringLiteral("刷新显示")), practise);
        connect(practise, &QAction::triggered, this, &FavouritesControls::practiseFavourite);
    }
    on(kScoreMenu, QStringLiteral("刷新显示"), [this] { showCategory(false); });
    on(kScoreMenu, QStringLiteral("重命名"), [this] {
        if (QTreeWidgetItem* item = m_scores.currentItem()) {
            m_scores.editItem(item, 0);
        }
    });
    on(kScoreMenu, QStringLiteral("删除曲谱"), [this] { deleteFavourite(); });
    // The category commands are enabled or disabled each time the menu is about to show.
    connect(menus.menu(kCategoryMenu), &QMenu::aboutToShow, this,
            &FavouritesControls::updateCategoryMenu);
}

void FavouritesControls::favouritesCleared() {
    // Queued, so the tree is only touched on this object's thread. Later favouritesAdded posts to
    // the same object are handled after this one.
    QMetaObject::invokeMethod(
        this, [this] { m_scores.clear(); }, Qt::QueuedConnection);
}

void FavouritesControls::favouritesAdded(std::vector<FavouriteRow> rows) {
    QMetaObject::invokeMethod(
        this,
        [this, rows = std::move(rows)] {
            QList<QTreeWidgetItem*> items;
            for (const FavouriteRow& row : rows) {
                auto* item = new QTreeWidgetItem(
                    QStringList{fromGbk(row.name), fromGbk(row.author), engineText(row.category)});
                item->setData(0, kPathRole, QByteArray::fromStdString(row.file));
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                items.append(item);
            }
            // While rows are inserted, no signal of the tree reaches this object, itemChanged
            // (wired to renameFavourite) included.
            const QSignalBlocker blocker(m_scores);
            m_scores.addTopLevelItems(items);
        },
        Qt::QueuedConnection);
}

void FavouritesControls::refreshAndShowFirst() {
    // Row 0 is selected with signals blocked, so currentRowChanged does not show the category a
    // second time. showCategory then runs once, and with an empty list it shows the root.
    refreshCategories();
    if (m_categories.count() > 0) {
        const QSignalBlocker blocker(m_categories);
        m_categories.setCurrentRow(0);
    }
    showCategory(false);
}

void FavouritesControls::refreshCategories() {
    // Blocking keeps clear() and addItem from firing currentRowChanged and itemChanged. After a
    // refresh no row is current.
    const QSignalBlocker blocker(m_categories);
    m_categories.clear();
    for (const FavouriteCategory& category : m_favourites.refreshCategories()) {
        m_categories.addItem(makeCategoryItem(category));
    }
}

std::optional<FavouriteCategory> FavouritesControls::selectedCategory() const {
    const QListWidgetItem* item = m_categories.currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    // The name comes from kNameRole and not from text(). While an edit is being committed, the
    // text already holds the new name.
    return FavouriteCategory{item->data(kNameRole).toByteArray().toStdString(), pathOf(item)};
}

// With no category selected the score commands work on the root itself.
std::string FavouritesControls::selectedFolder() const {
    const std::optional<FavouriteCategory> category = selectedCategory();
    // The root is used when no category is current.
    return category ? category->folder : m_favourites.root();
}

// The selected category comes first, then whatever defaultCategory returns. nullopt is returned
// only when both are absent.
std::optional<std::string> FavouritesControls::folderForNewFavourite() {
    if (const std::optional<FavouriteCategory> category = selectedCategory()) {
        return category->folder;
    }
    if (const std::optional<FavouriteCategory> made = m_favourites.defaultCategory()) {
        return made->folder;
    }
    return std::nullopt;
}

void FavouritesControls::favouriteAdded(const std::string& file) {
    const std::string& shown = m_favourites.shownFolder();
    // The trailing "/" keeps a shown folder "/d/Cat" from matching "/d/Cat2/a.vkb". Only files
    // inside the shown folder redisplay it.
    if (!shown.empty() && file.starts_with(shown + "/")) {
        showCategory(false);
    }
}

void FavouritesControls::showCategory(bool byUser) {
    const std::optional<FavouriteCategory> category = selectedCategory();
    // With no category selected the name is empty and the folder is the root.
    m_favourites.showCategory(selectedFolder(), category ? category->name : std::string(), byUser);
}

void FavouritesControls::renameCategory(QListWidgetItem* item) {
    // The old name and folder come from the stored data. The list is rebuilt either way, so a
    // refused rename shows the stored name again.
    const FavouriteCategory old{item->data(kNameRole).toByteArray().toStdString(), pathOf(item)};
    if (!m_favourites.renameCategory(old, toGbk(item->text()))) {
        warn(tr("此名称已被使用或存在非法字符!  "), tr("警告"));
    }
    refreshCategories();
}

void FavouritesControls::newCategory() {
    // The shown names are converted to GBK so that newCategoryName can pick one not yet in use.
    std::vector<std::string> names;
    for (int i = 0; i < m_categories.count(); ++i) {
        names.push_back(toGbk(m_categories.item(i)->text()));
    }
    const std::optional<FavouriteCategory> made =
        m_favourites.createCategory(Favourites::newCategoryName(names));
    if (!made) {
        return;
    }
    QListWidgetItem* item = makeCategoryItem(*made);
    {
        // Adding and selecting are blocked, so the new item triggers no showCategory. editItem
        // runs after the blocker ends, so its commit reaches renameCategory.
        const QSignalBlocker blocker(m_categories);
        m_categories.addItem(item);
        m_categories.setCurrentItem(item);
    }
    m_categories.editItem(item);
}

void FavouritesControls::deleteCategory() {
    if (const std::optional<FavouriteCategory> category = selectedCategory()) {
        // The category is deleted through m_trash. The list is rebuilt even when nothing was
        // selected.
        m_favourites.deleteCategory(*category, m_trash);
    }
    refreshCategories();
}

void FavouritesControls::addFromFile() {
    QFileDialog dialog(&m_window, tr("选择曲谱"), QString(), tr("曲谱文件 (*.vkb)"));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vkb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // encodeName turns the chosen path into the local 8-bit file-name bytes.
    const std::string chosen = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    // The callback runs when a file of the same name already exists. It returns true only when the
    // user answers Yes to overwriting.
    const AddFavouriteResult result = m_favourites.addFromFile(chosen, selectedFolder(), [this] {
        QMessageBox question(QMessageBox::Information, tr("询问"),
                             tr("已经存在相同内容文件名的文件，请问是否覆盖？     "),
                             QMessageBox::Yes | QMessageBox::No, &m_window);
        return question.exec() == QMessageBox::Yes;
    });
    // NotAScoreFile and Declined return without redisplaying. Added confirms and then redisplays,
    // and CopyFailed redisplays silently.
    switch (result) {
    case AddFavouriteResult::NotAScoreFile:
        warn(tr("此文件格式不是曲谱文件!    "), tr("错误提示"));
        return;
    case AddFavouriteResult::Declined:
        return;
    case AddFavouriteResult::Added: {
        QMessageBox box(QMessageBox::Information, tr("提示"), tr("添加收藏成功！"), QMessageBox::Ok,
                        &m_window);
        box.exec();
        break;
    }
    case AddFavouriteResult::CopyFailed:
        break;
    }
    showCategory(false);
}

void FavouritesControls::openFavourite(bool play) {
    const QTreeWidgetItem* item = m_scores.currentItem();
    if (item == nullptr) {
        return;
    }
    // The score box is shown even when the load fails. togglePlay is called only after a
    // successful load.
    const bool loaded = m_scoreFiles.load(pathOf(item), true);
    m_scoreBox.showScoreBox();
    if (loaded && play) {
        m_player.togglePlay();
    }
}

void FavouritesControls::practiseFavourite() {
    const QTreeWidgetItem* item = m_scores.currentItem();
    // Unlike openFavourite, a failed load shows nothing and sends no practice request.
    if (item != nullptr && m_scoreFiles.load(pathOf(item), true)) {
        m_scoreBox.showScoreBox();
        emit practiceRequested();
    }
}

void FavouritesControls::renameFavourite(QTreeWidgetItem* item) {
    // The file is renamed by its stored path. showCategory is requested again whether or not the
    // rename succeeds.
    if (!m_favourites.renameFavourite(pathOf(item), toGbk(item->text(0)))) {
        warn(tr("文件名被重复使用或存在非法字符!  "), tr("警告"));
    }
    showCategory(false);
}

void FavouritesControls::deleteFavourite() {
    QTreeWidgetItem* item = m_scores.currentItem();
    if (item == nullptr) {
        return;
    }
    // The file goes to m_trash. Deleting the item removes it from the tree without a redisplay.
    m_trash.dispose(pathOf(item));
    delete item;
}

void FavouritesControls::updateCategoryMenu() {
    // The three commands need a current category. "新建分类" is not touched here.
    const bool selected = m_categories.currentItem() != nullptr;
    const MainMenus& menus = m_window.menus();
    for (const QString& text :
         {QStringLiteral("刷新显示"), QStringLiteral("重命名"), QStringLiteral("删除分类")}) {
        menus.action(kCategoryMenu, text)->setEnabled(selected);
    }
}

void FavouritesControls::warn(const QString& text, const QString& title) {
    // A modal warning with a single OK button, parented to the main window.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, &m_window);
    box.exec();
}

} // namespace tastoria
