// The score library and favourites tabs in the main window: the list drawn from the engine, the
// strip, the menus' commands and their dialogs. The engine's rules are tested in tests/library.
#include "library/library_fixture.h"
#include "program_fixture.h"
#include "ui/frame/qt_notifier.h"
#include "ui/library/library_list_view.h"
#include "ui/library/trash_disposal.h"

#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

namespace tastoria {
namespace {

using test::u;

class LibraryWindowTest : public test::ProgramTest {
protected:
    void putScore(const std::string& name, const std::string& author,
                  const std::string& text = "qwe") {
        std::filesystem::create_directories(dir.file("vkb"));
        test::writeFile(dir.file("vkb/" + name), test::scoreFileBytes(author, text));
    }

    QTreeWidget* list() { return named<QTreeWidget>("曲谱列表框"); }

    // Waits until the program has shown this many notices since it started: the start-up
    // notice, then each listing's count (the strip then stays two seconds).
    void waitForNotices(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotices->size() >= count; }, 5000));
        settle();
    }
    void waitForFirstListing() { waitForNotices(2); }
    QString lastNotice() { return shownNotices->back().at(0).toString(); }

    QStringList column(int index) {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            texts.append(list()->topLevelItem(i)->text(index));
        }
        return texts;
    }

    void select(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }

    // What is deleted goes to a trash of the test's own.
    test::ScopedEnv xdgData{"XDG_DATA_HOME", dir.file("xdg")};

    // Answers the next modal dialogs: the input box with text, a file dialog with path.
    void answerNextDialog(std::function<bool(QWidget*)> answer) {
        auto* timer = new QTimer(program.get());
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && answer(modal)) {
                timer->deleteLater();
            }
        });
        timer->start(5);
    }
};

TEST_F(LibraryWindowTest, FirstActivationListsTheFolderWithTheStripAndTheCount) {
    putScore("b.vkb", "小明");
    putScore("A.VKB", "Lee");
    putScore("c.vkb.bak", "Kim");
    start();
    auto* strip = named<QFrame>("画板5");
    waitForFirstListing();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(caption("标签118"), u("曲谱库中共有 3 个曲谱"));
    EXPECT_FALSE(menuItem("曲谱库列表", "&L.刷新列表")->isEnabled());
    EXPECT_EQ(column(1), (QStringList{u("A"), u("b"), u("c.bak")}));
    EXPECT_EQ(column(3), (QStringList{u("本地"), u("本地"), u("本地")}));
    EXPECT_EQ(column(2)[1], u("小明"));
    EXPECT_EQ(column(0)[0].size(), 32);
    // The strip lies over the column titles, clear of the rows; the rows stay where they are
    // when it goes, two seconds after the count, so a double-click then finds the row aimed at.
    QWidget* window = &program->window();
    auto rowPlaces = [&] {
        std::vector<QRect> places;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QRect row = list()->visualItemRect(list()->topLevelItem(i));
            places.emplace_back(list()->viewport()->mapTo(window, row.topLeft()), row.size());
        }
        return places;
    };
    const std::vector<QRect> whileShown = rowPlaces();
    const QRect titles(list()->header()->mapTo(window, QPoint(0, 0)), list()->header()->size());
    EXPECT_EQ(QRect(strip->mapTo(window, QPoint(0, 0)), strip->size()), titles);
    EXPECT_LE(titles.bottom(), whileShown.front().top());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->isVisible(); }, 5000));
    settle();
    EXPECT_EQ(rowPlaces(), whileShown);
    EXPECT_TRUE(menuItem("曲谱库列表", "&L.刷新列表")->isEnabled());
    EXPECT_EQ(list()->focusPolicy(), Qt::NoFocus);
}

TEST_F(LibraryWindowTest, SearchSortAndDeleteFromTheMenu) {
    putScore("moon.vkb", "Lee");
    putScore("sun.vkb", "Kim");
    putScore("star.vkb", "Lee", "asd");
    start();
    waitForFirstListing();

    QString prompt;
    answerNextDialog([&prompt](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        if (box == nullptr) {
            return false;
        }
        prompt = box->windowTitle() + u("|") + box->labelText();
        box->setTextValue(u("lee"));
        box->accept();
        return true;
    });
    menuItem("曲谱库列表", "&F.查找曲谱")->trigger();
    waitForNotices(3);
    EXPECT_EQ(
        prompt,
        u("曲谱查找|  请输入您要查找的曲谱名称或者曲谱制作者的昵称，然后点击确认输入进行查找。"));
    EXPECT_EQ(lastNotice(), u("曲谱库中共有 2 个符合查找条件的曲谱"));
    EXPECT_EQ(column(1), (QStringList{u("moon"), u("star")}));
    EXPECT_TRUE(list()->isEnabled());

    menuItem("曲谱库列表", "逆向打乱")->trigger();
    waitForNotices(4);
    EXPECT_TRUE(menuItem("曲谱库列表", "逆向打乱")->isChecked());
    EXPECT_FALSE(menuItem("曲谱库列表", " 不排序")->isChecked());
    EXPECT_FALSE(menuItem("曲谱库列表", "正向打乱")->isChecked());
    QStringList checksums = column(0);
    ASSERT_EQ(checksums.size(), 3); // the sort cleared the search
    QStringList descending = checksums;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(checksums, descending);

    // "&X.下载当前" is for rows that are not local.
    select(0);
    program->window().menus().menu(u("曲谱库列表"))->aboutToShow();
    EXPECT_FALSE(menuItem("曲谱库列表", "&X.下载当前")->isEnabled());

    const QString deleted = list()->topLevelItem(0)->text(1);
    menuItem("曲谱库列表", "&D.删除")->trigger();
    settle();
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("vkb/" + deleted.toStdString() + ".vkb")));
    EXPECT_TRUE(
        std::filesystem::exists(dir.file("xdg/Trash/files/" + deleted.toStdString() + ".vkb")));
}

TEST_F(LibraryWindowTest, LoadingARowFillsTheScoreBoxAndUncoversIt) {
    putScore("song.VKB", "Lee", "asdf");
    start();
    waitForFirstListing();
    select(0);
    menuItem("曲谱库列表", "&O.载入曲谱")->trigger();
    settle();
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ song ]"));
    EXPECT_FALSE(named<QTabWidget>("选择夹1")->isVisible());
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_FALSE(message);
}

TEST_F(LibraryWindowTest, ReloadingAllLocalScoresLoadsEachAndListsThemAgain) {
    putScore("a.vkb", "Lee", "aaa");
    putScore("b.vkb", "Lee", "bbb");
    start();
    waitForFirstListing();
    named<QToolButton>("按钮2")->click();
    settle();
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ b ]"));
    // Each load announces its score's author; then the listing counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastNotice() == u("曲谱库中共有 2 个曲谱"); }, 5000));
    EXPECT_EQ(column(1), (QStringList{u("a"), u("b")}));
}

// Damaged files are skipped without a box each, then named together; the key map the user
// played with stays in force.
TEST_F(LibraryWindowTest, ReloadingNamesTheDamagedFilesOnceAndKeepsTheKeyMap) {
    putScore("a.vkb", "Lee", "aaa");
    std::filesystem::create_directories(dir.file("vkb"));
    test::writeFile(dir.file("vkb/broken.vkb"), "no score at all");
    test::writeFile(dir.file("vkb/cut.vkb"), test::scoreFileBytes("Lee", "cut").substr(0, 40));
    start();
    waitForFirstListing();
    ASSERT_FALSE(program->state().keyMap.definitionSource().isScoreDefinition());
    int boxes = 0;
    closesMessageBoxes = false;
    std::optional<QString> shown;
    auto* timer = new QTimer(program.get());
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            shown = box->text();
            box->accept();
        }
    });
    timer->start(5);
    named<QToolButton>("按钮2")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return column(1).size() == 1; }, 5000));
    settle();
    EXPECT_EQ(boxes, 1);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->contains(u("broken.vkb"))) << shown->toStdString();
    EXPECT_TRUE(shown->contains(u("cut.vkb"))) << shown->toStdString();
    EXPECT_FALSE(shown->contains(u("a.vkb\n")));
    EXPECT_FALSE(program->state().keyMap.definitionSource().isScoreDefinition());
    EXPECT_EQ(caption("定义"), u("软件定义"));
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ a ]"));
}

TEST_F(LibraryWindowTest, FavouritesTabListsCategoriesAndMakesNewOnes) {
    start();
    std::filesystem::create_directories(dir.file("Downloads/Piano"));
    test::writeFile(dir.file("Downloads/Piano/月光.vkb"), test::scoreFileBytes("小明", "q"));
    test::writeFile(dir.file("Downloads/Piano/bad.vkb"), "no score");
    named<QTabWidget>("选择夹1")->setCurrentIndex(1);
    auto* categories = named<QListWidget>("收藏分类");
    auto* scores = named<QTreeWidget>("曲谱列表框1");
    ASSERT_EQ(categories->count(), 2);
    EXPECT_EQ(categories->item(0)->text(), u("Piano"));
    EXPECT_EQ(categories->item(1)->text(), u("新建分类"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scores->topLevelItemCount() == 1; }, 5000));
    EXPECT_EQ(scores->topLevelItem(0)->text(0), u("月光"));
    EXPECT_EQ(scores->topLevelItem(0)->text(1), u("小明"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Downloads/Piano/bad.vkb")));

    menuItem("收藏", "新建分类")->trigger();
    settle();
    EXPECT_EQ(categories->count(), 3);
    EXPECT_EQ(categories->item(2)->text(), u("新建分类1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Downloads/新建分类1")));

    // A name that would leave the favourites folder is refused with the rename message.
    categories->item(0)->setText(u("../outside"));
    settle();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("此名称已被使用或存在非法字符!  "));
    EXPECT_EQ(message->title, u("警告"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("outside")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Downloads/Piano")));
    EXPECT_EQ(categories->item(0)->text(), u("Piano"));
}

TEST_F(LibraryWindowTest, AddingAFavouriteRefusesCapitalExtensions) {
    start();
    named<QTabWidget>("选择夹1")->setCurrentIndex(1);
    test::writeFile(dir.file("Song.VKB"), test::scoreFileBytes("A", "a"));
    answerNextDialog([this](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        dialog->selectFile(QString::fromStdString(dir.file("Song.VKB")));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    menuItem("收藏曲谱", "增加收藏")->trigger();
    settle();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("此文件格式不是曲谱文件!    "));
    EXPECT_EQ(message->title, u("错误提示"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Downloads/新建分类/Song.VKB")));
}

TEST_F(LibraryWindowTest, AScoreOfTheLibraryIsCopiedIntoTheFavourites) {
    putScore("x.VKB", "Lee");
    start();
    waitForFirstListing();
    select(0);
    // A place the favourites tab does not list (the top of "Downloads") is refused.
    QString title;
    QString openedIn;
    answerNextDialog([this, &title, &openedIn](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(dir.file("Downloads/x.vkb")));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    menuItem("曲谱库列表", "&B.收藏本曲")->trigger();
    settle();
    EXPECT_EQ(title, u("选择收藏目录"));
    // With no category selected in the favourites tab, the dialog opens in "我的收藏", made
    // on demand.
    EXPECT_EQ(openedIn, QString::fromStdString(dir.file("Downloads/我的收藏")));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, u("警告"));
    EXPECT_NE(message->text, u("添加收藏成功！"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Downloads/x.vkb")));

    // Taken where the dialog opens, the favourite is saved in "我的收藏".
    message.reset();
    answerNextDialog([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    menuItem("曲谱库列表", "&B.收藏本曲")->trigger();
    settle();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("添加收藏成功！"));
    EXPECT_EQ(message->title, u("提示"));
    EXPECT_EQ(test::readFile(dir.file("Downloads/我的收藏/x.vkb")),
              test::readFile(dir.file("vkb/x.VKB")));

    // The favourite is listed under its category, then a refused rename keeps it, and deleting
    // moves it to the trash.
    named<QTabWidget>("选择夹1")->setCurrentIndex(1);
    auto* categories = named<QListWidget>("收藏分类");
    const QList<QListWidgetItem*> mine = categories->findItems(u("我的收藏"), Qt::MatchExactly);
    ASSERT_EQ(mine.size(), 1);
    categories->setCurrentItem(mine.front());
    auto* scores = named<QTreeWidget>("曲谱列表框1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scores->topLevelItemCount() == 1; }, 5000));
    message.reset();
    scores->topLevelItem(0)->setText(0, u("a/b"));
    settle();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("文件名被重复使用或存在非法字符!  "));
    // The list is read again from the folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return scores->topLevelItemCount() == 1 && scores->topLevelItem(0)->text(0) == u("x");
        },
        5000));
    scores->setCurrentItem(scores->topLevelItem(0));
    menuItem("收藏曲谱", "删除曲谱")->trigger();
    EXPECT_EQ(scores->topLevelItemCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Downloads/我的收藏/x.vkb")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("xdg/Trash/files/x.vkb")));
}

TEST(TrashDisposal, MovesToTheTrashOrDeletesWhereThereIsNone) {
    test::testApplication();
    test::TempDir dir;
    test::writeFile(dir.file("a.vkb"), "a");
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg"));
        TrashDisposal trash;
        EXPECT_TRUE(trash.dispose(dir.file("a.vkb")));
        EXPECT_EQ(test::readFile(dir.file("xdg/Trash/files/a.vkb")), "a");
    }
    // A data folder that is a file: no trash can be made there, so the file is deleted.
    test::writeFile(dir.file("b.vkb"), "b");
    test::writeFile(dir.file("not-a-folder"), "");
    test::ScopedEnv xdg("XDG_DATA_HOME", dir.file("not-a-folder"));
    TrashDisposal trash;
    EXPECT_TRUE(trash.dispose(dir.file("b.vkb")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.vkb")));
    EXPECT_FALSE(trash.dispose(dir.file("missing.vkb")));
}

} // namespace
} // namespace tastoria
