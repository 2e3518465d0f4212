/*
 * Tests that a freshly built MainWindow matches its design: the caption, a fixed client area under
 * the menu bar, starting texts and values of named controls, and their places. They also check
 * that controls overlap only where they share a place, that the value row fits its longest texts
 * in every offered language, and that an InterfaceLanguage object switches Qt's and the program's
 * texts and puts them back when it goes. The window's activation signals are checked last. Each
 * test builds a new window in SetUp and looks up controls by object name, failing by name when one
 * is missing.
 */
#include "support/test_support.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/interface_language.h"
#include "ui/frame/link_label.h"
#include "ui/frame/main_menus.h"
#include "ui/frame/main_window.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tastoria {
namespace {

// Object names and texts here are written as UTF-8 Chinese in the source, so every lookup and
// comparison goes through this conversion to QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

class MainWindowTest : public ::testing::Test {
protected:
    // Widgets need a QApplication, so the shared test application is created once before any test
    // of the suite runs. SetUp then builds a fresh window for each test, so no test sees another's
    // changes.
    static void SetUpTestSuite() { test::testApplication(); }
    void SetUp() override { window = std::make_unique<MainWindow>(); }

    // A miss records a non-fatal failure naming the control and returns nullptr. Callers must
    // therefore guard with an if or an ASSERT_NE before they dereference the result.
    template <typename T> T* named(const char* name) {
        T* found = window->control<T>(u(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Owned by the fixture and destroyed after each test, together with every child control.
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, HasTheCaptionAndAFixedClientAreaBelowTheMenuBar) {
    EXPECT_EQ(window->baseCaption(), u("Tastoria 4.0 Deluxe 3"));
    EXPECT_EQ(window->windowTitle(), window->baseCaption());

    // Geometry is only final once the window is laid out and exposed, so the size checks wait for
    // that.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* client = window->clientArea();
    EXPECT_EQ(client->size(), QSize(600, 458));
    // QRect::bottom is inclusive, so the client area starts one pixel below it. For example, a
    // 22-pixel menu bar at y 0 has bottom 21, which puts the client area at y 22 and makes the
    // window 600 × 480.
    EXPECT_EQ(client->y(), window->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(window->size(), QSize(600, 458 + window->menuBar()->height()));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(MainWindowTest, LabelsStartWithTheirDesignTexts) {
    // Texts are compared exactly, empty captions and the CRLF breaks of the upload note included.
    const std::pair<const char*, const char*> labels[] = {
        {"标签7", "延音(F9): "},
        {"延音", "关闭"},
        {"标签9", "八度(F11 F12): "},
        {"八度", "无操作"},
        {"标签13", "踏板(左右Shift): "},
        {"踏板", "无操作"},
        {"标签4", "移调:"},
        {"标签6", "C"},
        {"标签11", "力度:"},
        {"标签8", "80"},
        {"标签3", "按键定义: "},
        {"定义", "软件定义"},
        {"时间", "time:-:-:-"},
        {"CPU", "CPU:---%"},
        {"键盘处理", "当前有 * 位VKB用户与您同在"},
        {"超级链接框", "点击加入键盘钢琴学院，与万级学员一起交流探讨"},
        {"标签17", ""},
        {"标签19", ""},
        {"标签20", ""},
        {"标签118", ""},
        {"标签18",
         "※专用服务器保存曲谱数据\r\n\r\n※采用更加合理的曲谱重复性效验算法\r\n\r\n"
         "※曲谱框中欲上传的数据不能为空\r\n\r\n※曲谱名称及作者昵称中不能包含不能为文件名的字符\r\n"
         "\r\n※曲谱名称及作者昵称字符有长度限制\r\n\r\n"},
    };
    // The if lets a missing label be reported once through named while the loop goes on with the
    // rest.
    for (const auto& [name, text] : labels) {
        if (auto* label = named<QLabel>(name)) {
            EXPECT_EQ(label->text(), u(text)) << name;
        }
    }
}

TEST_F(MainWindowTest, ControlsStartWithTheirDesignValues) {
    auto* speed = named<QComboBox>("速度");
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(speed->isEditable());
    QStringList speeds;
    for (int i = 0; i < speed->count(); ++i) {
        speeds.append(speed->itemText(i));
    }
    // The items keep their design order rather than sorted order: 150 comes first and is the
    // current text.
    EXPECT_EQ(speeds, (QStringList{u("150"), u("70"), u("80"), u("90")}));
    EXPECT_EQ(speed->currentText(), u("150"));

    const struct {
        const char* name;
        int minimum, maximum, start;
    } sliders[] = {{"移调", 1, 12, 4}, {"音量", 1, 10, 8}};
    // Each slider's range and starting position are checked against the table, skipping any slider
    // that named could not find.
    for (const auto& s : sliders) {
        if (auto* slider = named<QSlider>(s.name)) {
            EXPECT_EQ(slider->minimum(), s.minimum) << s.name;
            EXPECT_EQ(slider->maximum(), s.maximum) << s.name;
            EXPECT_EQ(slider->value(), s.start) << s.name;
        }
    }

    for (const char* name : {"设备列表", "乐器列表"}) {
        if (auto* combo = named<QComboBox>(name)) {
            EXPECT_FALSE(combo->isEditable()) << name;
            EXPECT_EQ(combo->count(), 0) << name; // filled at first activation
        }
    }

    auto* box = named<QPlainTextEdit>("曲谱编辑框");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly()); // locked until "编辑"
    EXPECT_TRUE(box->toPlainText().isEmpty());

    auto* tabs = named<QTabWidget>("选择夹1");
    ASSERT_NE(tabs, nullptr);
    QStringList tabTitles;
    for (int i = 0; i < tabs->count(); ++i) {
        tabTitles.append(tabs->tabText(i));
    }
    EXPECT_EQ(tabTitles, (QStringList{u("曲谱库"), u("我的收藏"), u("曲谱上传"), u("软件升级")}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->geometry(), box->geometry()); // they share the upper area
}

TEST_F(MainWindowTest, LibraryAndUploadPagesHoldTheirNamedControls) {
    const std::pair<const char*, QStringList> reports[] = {
        {"曲谱列表框", {u("MD5"), u("曲谱名称"), u("编辑制作"), u("状态"), u("难度分类")}},
        {"曲谱列表框1", {u("曲谱名称"), u("编辑制作"), u("难度分类")}},
    };
    for (const auto& [name, headers] : reports) {
        if (auto* list = named<QTreeWidget>(name)) {
            QStringList shown;
            for (int i = 0; i < list->columnCount(); ++i) {
                shown.append(list->headerItem()->text(i));
            }
            EXPECT_EQ(shown, headers) << name;
        }
    }
    auto* library = named<QTreeWidget>("曲谱列表框");
    ASSERT_NE(library, nullptr);
    // Column widths are checked in pixels for the first two columns only.
    EXPECT_EQ(library->columnWidth(0), 38);
    EXPECT_EQ(library->columnWidth(1), 250);
    // These two calls are made only for the presence check inside named; the results are not used.
    named<QListWidget>("收藏分类");
    named<QLabel>("图片框1");
    auto* statusStrip = named<QWidget>("画板5");
    ASSERT_NE(statusStrip, nullptr);
    EXPECT_TRUE(statusStrip->isHidden());

    const char* categories[] = {"普通单音", "普通和弦", "复杂和弦", "高难欣赏"};
    for (int i = 0; i < 4; ++i) {
        // The names 单选框1 to 单选框4 are built from i + 1, and only the first is checked at start.
        const QByteArray name = "单选框" + QByteArray::number(i + 1);
        if (auto* radio = named<QRadioButton>(name.constData())) {
            EXPECT_EQ(radio->text(), u(categories[i]));
            EXPECT_EQ(radio->isChecked(), i == 0) << name.constData();
        }
    }
    named<QLineEdit>("编辑框1");
    named<QLineEdit>("编辑框2");
    auto* upload = named<QPushButton>("按钮1");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->text(), u("开始上传"));
    for (const char* name : {"进度条1", "进度条2"}) {
        if (auto* bar = named<QProgressBar>(name)) {
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->maximum(), 100);
        }
    }
    // At start the second progress bar and its label are hidden; only the first bar shows.
    EXPECT_TRUE(named<QWidget>("进度条2")->isHidden());
    EXPECT_TRUE(named<QWidget>("标签20")->isHidden());

    auto* tray = named<QSystemTrayIcon>("托盘图标");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), u("Tastoria"));
    // The tray's context menu must be the very QMenu the menu set holds under 托盘, not a copy.
    EXPECT_EQ(tray->contextMenu(), window->menus().menu(u("托盘")));
}

TEST_F(MainWindowTest, PicturesAndReadoutsStandAtTheirPlaces) {
    EXPECT_EQ(window->keyboardPicture(), named<KeyboardPicture>("画板3"));
    EXPECT_EQ(window->pianoStrip(), named<PianoStripView>("画板2"));
    const std::pair<const char*, QRect> places[] = {
        {"画板3", QRect(2, 323, 461, 116)},
        {"画板2", QRect(3, 252, 594, 70)},
        {"键盘处理", QRect(136, 441, 352, 16)},
        {"超级链接框", QRect(136, 441, 352, 16)},
    };
    for (const auto& [name, place] : places) {
        if (auto* widget = named<QWidget>(name)) {
            EXPECT_EQ(widget->geometry(), place) << name;
            // The parent check makes the expected rectangles client-area coordinates. The two
            // readouts at the bottom deliberately share one rectangle.
            EXPECT_EQ(widget->parentWidget(), window->clientArea()) << name;
        }
    }
}

// Every control lies inside the client area and none covers another, except the pairs that
// share a place by design: the library over the score box, the link banner over the counter.
TEST_F(MainWindowTest, ControlsDoNotOverlapExceptWhereTheyShareAPlace) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* client = window->clientArea();
    // Only direct children are compared, so widgets nested inside the tab pages are not checked
    // against each other.
    const QList<QWidget*> children = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto sharesPlace = [](const QWidget* a, const QWidget* b) {
        const QSet<QString> pair = {a->objectName(), b->objectName()};
        return pair == QSet<QString>{u("选择夹1"), u("曲谱编辑框")} ||
               pair == QSet<QString>{u("超级链接框"), u("键盘处理")};
    };
    // Since j starts after i, each unordered pair is checked once: 4 children give 6 checks.
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* a = children[i];
        // The whole geometry must lie inside the client rectangle, not merely touch it.
        EXPECT_TRUE(client->rect().contains(a->geometry())) << a->objectName().toStdString();
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* b = children[j];
            if (!sharesPlace(a, b)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            }
        }
    }
}

// In every language of the interface, as the engine's texts are shown there.
TEST_F(MainWindowTest, TheValueRowHoldsItsLongestTextsWhole) {
    const std::pair<const char*, const char*> longest[] = {
        {"定义", "曲谱定义模式 - 按Esc使用软件定义"},
        {"八度", "加8度"},
        {"踏板", "右踏板"},
        {"延音", "开启"},
    };
    // For each offered language, a language object is made for this iteration and a new window is
    // built under it, so that window's texts are translated.
    for (const QString& code : InterfaceLanguage::offered()) {
        const InterfaceLanguage language(*qApp, code);
        MainWindow shown;
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        for (const auto& [name, text] : longest) {
            // Each text goes through toGbk and engineText, as the engine's GBK texts would, so the
            // label shows the translated form.
            shown.control<QLabel>(u(name))->setText(engineText(toGbk(u(text))));
        }
        // Layouts must react to the new texts before widths and geometry are measured.
        QCoreApplication::processEvents();
        for (const auto& [name, text] : longest) {
            const QLabel* label = shown.control<QLabel>(u(name));
            const QWidget* row = label->parentWidget();
            // A label at least as wide as its text's advance shows that text unclipped.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << code.toStdString() << ' ' << name << ": " << label->text().toStdString();
            EXPECT_TRUE(row->contentsRect().contains(label->geometry()))
                << code.toStdString() << ' ' << name;
        }
    }
}

// Qt's own dialogs and buttons speak the program's language whatever the desktop's locale: the
// file dialog's column titles, dates and sizes too, each column as wide as what it shows.
TEST_F(MainWindowTest, QtsOwnTextsAreChinese) {
    test::TempDir folder;
    // A 5000-byte file is expected below as 4.9 kB, which is 5000 / 1024 rounded to one decimal.
    test::writeFile(folder.file("song.vkb"), std::string(5000, 'x'));
    std::filesystem::create_directories(folder.file("乐谱"));
    // The default locale is saved so the last check can prove the language object restores it.
    const QLocale before;
    {
        const InterfaceLanguage language(*qApp);
        ASSERT_TRUE(language.hasQtTranslation());
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u("取消"));

        QFileDialog dialog(nullptr, u("选择曲谱"), QString::fromStdString(folder.path()));
        // Only Qt's own widget dialog has the treeView child and the header texts checked here.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        EXPECT_TRUE(dialog.labelText(QFileDialog::FileName).contains(u("文件")))
            << dialog.labelText(QFileDialog::FileName).toStdString();
        dialog.show();
        auto* details = dialog.findChild<QTreeView*>(u("treeView"));
        ASSERT_NE(details, nullptr);
        QAbstractItemModel* files = details->model();
        QModelIndex song;
        // Polls for at most 100 × 20 ms, two seconds, until the file appears in the model.
        for (int attempt = 0; attempt < 100 && !song.isValid(); ++attempt) {
            QTest::qWait(20); // the file model reads the folder on a thread of its own
            const QModelIndexList found = files->match(files->index(0, 0, details->rootIndex()),
                                                       Qt::DisplayRole, u("song.vkb"));
            song = found.isEmpty() ? QModelIndex() : found.front();
        }
        ASSERT_TRUE(song.isValid());
        // Lets the view size its columns for the rows it now has before widths are read.
        QCoreApplication::processEvents();

        const QDateTime modified =
            QFileInfo(QString::fromStdString(folder.file("song.vkb"))).lastModified();
        EXPECT_EQ(files->headerData(0, Qt::Horizontal).toString(), u("名称"));
        EXPECT_EQ(files->headerData(3, Qt::Horizontal).toString(), u("修改日期"));
        EXPECT_EQ(InterfaceLanguage::fileFact(song.siblingAtColumn(1)), u("4.9 kB"));
        // The date must follow the Chinese short format whatever the desktop's locale is.
        EXPECT_EQ(
            InterfaceLanguage::fileFact(song.siblingAtColumn(3)),
            QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
        const QModelIndexList folders =
            files->match(files->index(0, 0, details->rootIndex()), Qt::DisplayRole, u("乐谱"));
        ASSERT_EQ(folders.size(), 1);
        // For a folder, the type column reads 文件夹 and the date column holds a slash-separated
        // date.
        EXPECT_EQ(InterfaceLanguage::fileFact(folders.front().siblingAtColumn(2)), u("文件夹"));
        EXPECT_TRUE(
            InterfaceLanguage::fileFact(folders.front().siblingAtColumn(3)).contains(u("/")));
        // Columns 1 to 3 each need a delegate, and each column must be wide enough for what that
        // delegate shows.
        for (int column = 1; column <= 3; ++column) {
            EXPECT_NE(details->itemDelegateForColumn(column), nullptr) << column;
            const QString shown = InterfaceLanguage::fileFact(song.siblingAtColumn(column));
            EXPECT_GE(details->header()->sectionSize(column),
                      details->fontMetrics().horizontalAdvance(shown))
                << shown.toStdString();
        }
    }
    EXPECT_EQ(QLocale(), before) << "put back when the language object goes";
}

// In English the window's own texts, the engine's texts it shows and Qt's own texts are English;
// names that are identities (menus' and items' object names) stay the design's Chinese.
TEST_F(MainWindowTest, SpeaksEnglishWhenEnglishIsChosen) {
    ASSERT_TRUE(InterfaceLanguage::offered().contains(u("en")))
        << "the build puts tastoria_en.qm into resources/translations";
    {
        const InterfaceLanguage language(*qApp, u("en"));
        EXPECT_EQ(InterfaceLanguage::code(), u("en"));
        EXPECT_EQ(InterfaceLanguage::locale().language(), QLocale::English);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u("Cancel"));

        MainWindow englishWindow;
        // Menus are still found by their Chinese object names; only the shown title is translated.
        QMenu* options = englishWindow.menus().menu(u("T&.选项"));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->title(), u("&Options"));
        QAction* open = englishWindow.menus().action(u("T&.选项"), u("&Z.打开曲谱"));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), u("&Open Score..."));
        auto* tabs = englishWindow.findChild<QTabWidget*>(u("选择夹1"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), u("Library"));

        // A bare file name passes through unchanged, and an empty text stays empty.
        const std::pair<const char*, const char*> engine[] = {
            {"下载失败", "Download failed"},
            {"本曲谱由 小明 编辑制作", "Score arranged by 小明"},
            {"曲谱库中共有 12 个曲谱", "12 scores in the library"},
            {"修改已写入您自己的定义文件 dat/我的定义.vmi，以后启动自动加载；软件定义 dat/vkb.vmi "
             "保持不变。",
             "Your change went into your own key-map file dat/我的定义.vmi, which loads at every "
             "start from now on; the built-in map dat/vkb.vmi stays as it is."},
            {"我的定义.vmi", "我的定义.vmi"}, // a file name is shown as it is
            {"", ""},
        };
        for (const auto& [chinese, english] : engine) {
            EXPECT_EQ(engineText(toGbk(u(chinese))), u(english)) << chinese;
        }
    }
    // Once the scoped language object is destroyed, the code and the menu captions return to
    // Chinese.
    EXPECT_EQ(InterfaceLanguage::code(), u("zh_CN"));
    EXPECT_EQ(menuCaption(u("T&.选项")), u("T&.选项")) << "Chinese again once the language goes";
    // A language added later is offered under its own name.
    EXPECT_EQ(InterfaceLanguage::nativeName(u("de")), u("Deutsch"));
    // nativeName gives each language in its own tongue, including codes with no translation
    // present, such as de.
    EXPECT_EQ(InterfaceLanguage::nativeName(u("zh_CN")), u("中文"));
    // With no English language active, engineText leaves Chinese engine text as it is.
    EXPECT_EQ(engineText(toGbk(u("本曲谱由 小明 编辑制作"))), u("本曲谱由 小明 编辑制作"));
}

TEST_F(MainWindowTest, ReportsActivationAndTheFirstActivationOnce) {
    // The spies are attached before show, so the very first activation is recorded.
    QSignalSpy first(window.get(), &MainWindow::firstActivated);
    QSignalSpy activated(window.get(), &MainWindow::activated);
    QSignalSpy deactivated(window.get(), &MainWindow::deactivated);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(activated.count(), 1);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Activating another top-level window must raise exactly one deactivated signal.
    EXPECT_EQ(deactivated.count(), 1);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(activated.count(), 2);
    // A second activation raises activated again, but firstActivated keeps its count of one.
    EXPECT_EQ(first.count(), 1);
}

} // namespace
} // namespace tastoria
