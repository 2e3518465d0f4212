// The score server in the main window: "网络" rows after the local ones, opening and downloading
// them, play all through a download, and the upload page. The engine's rules are tested in
// tests/library.
#include "library/library_fixture.h"
#include "library/scripted_score_server.h"
#include "program_fixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>

namespace tastoria {
namespace {

using test::u;

// Fixture that runs the program against a scripted score server. Each test calls publish() before
// startWithServer(), so the listing the program fetches at start already holds every published
// score.
class ServerLibraryWindowTest : public test::ProgramTest {
protected:
    // A score the server publishes (name and author UTF-8, text the notes).
    void publish(const std::string& name, const std::string& author, const std::string& text) {
        // The server serves complete score-file bytes. The checksum is read back from those same
        // bytes, so the listed record name carries the file's own checksum.
        const std::string bytes = test::completeScoreFileBytes(author, text);
        const std::string checksum = readScoreFile(bytes).contents->checksum;
        // The record name joins the GBK name, the GBK author, the fixed category "普通单音" and the
        // checksum. records keeps every published name so that setListReply sends all of them, not
        // only the latest.
        records.push_back(joinServerFileName({gbk(name), gbk(author), gbk("普通单音"), checksum}));
        // The bytes are stored under the exact record name, so a download of that listed name gets
        // this score.
        server.putFile(records.back(), bytes);
        server.setListReply(makeListReply(records));
    }

    // Points the program at the scripted server through the user ini before start(). It then waits
    // for at least two shown notices and settles pending events, so tests read the list only after
    // start-up.
    void startWithServer() {
        writeUserIni("服务器", "曲谱", server.address());
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotices->size() >= 2; }, 5000));
        settle();
    }

    QTreeWidget* list() { return named<QTreeWidget>("曲谱列表框"); }
    QString cell(int row, int column) { return list()->topLevelItem(row)->text(column); }
    void select(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }

    // Scans the recorded output for a MIDI note-on: status nibble 0x90 with a non-zero velocity in
    // the third byte. A 0x90 with velocity 0 acts as a note-off, so it does not count. Example:
    // 0x00403C90 is status 0x90, note 0x3C, velocity 0x40, which gives true.
    bool noteOnSent() {
        for (std::uint32_t sent : recording->packedMessages()) {
            if ((sent & 0xF0) == 0x90 && ((sent >> 16) & 0xFF) != 0) {
                return true;
            }
        }
        return false;
    }

    test::ScriptedScoreServer server;
    std::vector<std::string> records;
};

// One local file and one published score: local rows come first, so row 0 is "本地" and row 1 is
// "网络". The caption counts both.
TEST_F(ServerLibraryWindowTest, ADoubleClickDownloadsTheNetworkRowOpensAndPlaysIt) {
    std::filesystem::create_directories(dir.file("vkb"));
    test::writeFile(dir.file("vkb/mine.vkb"), test::scoreFileBytes("Lee", "q"));
    publish("月光", "小明", "wer");
    startWithServer();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(cell(0, 3), u("本地"));
    EXPECT_EQ(cell(1, 1), u("月光"));
    EXPECT_EQ(cell(1, 3), u("网络"));
    EXPECT_EQ(caption("标签118"), u("曲谱库中共有 2 个曲谱"));

    select(1);
    // Emitting aboutToShow runs the menu's enabling step without opening the menu, so the item's
    // state reflects the selected network row.
    program->window().menus().menu(u("曲谱库列表"))->aboutToShow();
    EXPECT_TRUE(menuItem("曲谱库列表", "&X.下载当前")->isEnabled());
    // Clearing first means noteOnSent() can only see notes from the downloaded score.
    recording->clear();
    emit list()->itemDoubleClicked(list()->topLevelItem(1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->player().isPlaying(); }, 5000));
    EXPECT_EQ(cell(1, 3), u("本地"));
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ 月光 ]"));
    EXPECT_FALSE(named<QTabWidget>("选择夹1")->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return noteOnSent(); }, 5000));
    // Playback is toggled off before the downloaded file under vkb is compared byte for byte with
    // what the server published.
    program->player().togglePlay();
    EXPECT_EQ(test::readFile(dir.file("vkb/月光.vkb")),
              test::completeScoreFileBytes("小明", "wer"));
}

// Download-current fetches row 0 without opening it, so the title stays the same. Favouriting the
// still-network row 1 then downloads it and saves a copy where the file dialog says.
TEST_F(ServerLibraryWindowTest, DownloadCurrentOnlyDownloadsAndFavouritesTakeTheDownload) {
    publish("one", "Kim", "q");
    publish("two", "Kim", "w");
    startWithServer();
    const QString title = program->window().windowTitle();
    select(0);
    menuItem("曲谱库列表", "&X.下载当前")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, 3) == u("本地"); }, 5000));
    EXPECT_EQ(program->window().windowTitle(), title);
    EXPECT_TRUE(std::filesystem::exists(dir.file("vkb/one.vkb")));

    select(1);
    std::filesystem::create_directories(dir.file("Downloads/新建分类"));
    // The favourite command shows a modal file dialog while trigger() runs. A 5 ms timer owned by
    // the program polls for that dialog, answers it, and deletes itself after the first answer.
    auto* timer = new QTimer(program.get());
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            test::acceptFileDialog(dialog,
                                   QString::fromStdString(dir.file("Downloads/新建分类/two.vkb")));
            timer->deleteLater();
        }
    });
    timer->start(5);
    menuItem("曲谱库列表", "&B.收藏本曲")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, 5000));
    EXPECT_EQ(message->text, u("添加收藏成功！"));
    EXPECT_EQ(cell(1, 3), u("本地"));
    // The favourite copy equals the file downloaded into vkb, so favouriting used the download.
    EXPECT_EQ(test::readFile(dir.file("Downloads/新建分类/two.vkb")),
              test::readFile(dir.file("vkb/two.vkb")));
}

TEST_F(ServerLibraryWindowTest, PlayAllDownloadsOnTheWayAndTheToggleStopsIt) {
    publish("held", "Kim", "qwerty");
    startWithServer();
    // holdFiles keeps downloads unanswered until releaseFiles, so the test can act while the row
    // shows "下载中".
    server.holdFiles();
    menuItem("曲谱库列表", "&Q.欣赏全部")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, 3) == u("下载中"); }, 5000));
    EXPECT_TRUE(program->player().isPlaying());
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(0));
    // Stopped while the download waits: the download goes on, no score plays.
    program->player().togglePlay();
    EXPECT_FALSE(program->player().isPlaying());
    server.releaseFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, 3) == u("本地"); }, 5000));
    // The extra 100 ms gives any playback started by the finished download time to send a note
    // before the check.
    QTest::qWait(100);
    EXPECT_FALSE(noteOnSent());

    // Again, now local: it plays, and the toggle stops it with no note after.
    menuItem("曲谱库列表", "&Q.欣赏全部")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteOnSent(); }, 5000));
    program->player().togglePlay();
    // Clearing after the toggle separates notes sent before the stop from any sent in the 300 ms
    // after it.
    recording->clear();
    QTest::qWait(300);
    EXPECT_FALSE(noteOnSent());
    EXPECT_FALSE(program->player().isPlaying());
}

TEST_F(ServerLibraryWindowTest, TheUploadPageSendsTheScoreOfTheBox) {
    server.setUploadReply(gbk("上传成功"));
    startWithServer();
    named<QTabWidget>("选择夹1")->setCurrentIndex(2);
    auto* name = named<QLineEdit>("编辑框1");
    auto* author = named<QLineEdit>("编辑框2");
    // Each character is inserted one at a time, as typing would. The name box keeps 10 of the 11
    // characters, and the author box below keeps 18 of the 26 one-byte letters.
    for (QChar typed : u("一二三四五六七八九十多")) {
        name->insert(typed);
    }
    EXPECT_EQ(name->text(), u("一二三四五六七八九十")); // 20 bytes of GBK
    QTest::keyClicks(author, u("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(author->text(), u("abcdefghijklmnopqr"));
    name->setText(u("月光"));
    author->setText(u("小明"));
    // This radio button picks the category that shows up as "复杂和弦" in the uploaded name.
    named<QRadioButton>("单选框3")->click();
    setScore(u("qwe"));
    auto* button = named<QPushButton>("按钮1");
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, 5000));
    EXPECT_EQ(message->text, u("曲谱上传成功，请等待管理员审核转正！    "));
    EXPECT_EQ(message->title, u("提示"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 5000));
    settle();
    EXPECT_EQ(named<QProgressBar>("进度条1")->value(), 100);
    EXPECT_EQ(caption("标签17"), u("本次上传成功，请等待管理员审核转正！"));
    ASSERT_EQ(server.uploads().size(), 1u);
    // The uploaded name is "A:\", then the GBK fields separated by "12z10", then the checksum the
    // score file last computed, then ".vkb". The uploaded bytes read back as a score whose text is
    // "qwe".
    EXPECT_EQ(server.uploads()[0].first, "A:\\" + gbk("月光") + "12z10" + gbk("小明") + "12z10" +
                                             gbk("复杂和弦") + "12z10" +
                                             program->scoreFile().lastChecksum() + ".vkb");
    EXPECT_EQ(gbkToUtf8(readScoreFile(server.uploads()[0].second).contents->text()), "qwe");
}

// No server address is written, so even with a published score the list stays empty. The upload
// names the missing server, the button stays usable, and the server records no request.
TEST_F(ServerLibraryWindowTest, WithoutAServerNothingIsRequestedAndTheUploadSaysSo) {
    publish("one", "Kim", "q");
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotices->size() >= 2; }, 5000));
    settle();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    named<QLineEdit>("编辑框1")->setText(u("月光"));
    named<QLineEdit>("编辑框2")->setText(u("小明"));
    setScore(u("qwe"));
    named<QPushButton>("按钮1")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, 5000));
    EXPECT_TRUE(message->text.startsWith(u("还没有设置曲谱服务器")));
    EXPECT_TRUE(named<QPushButton>("按钮1")->isEnabled());
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace tastoria
