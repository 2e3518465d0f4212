// The update check, the hand-over to the updater, the users-online label and the link banner in
// the whole program, against a small server of the test's own on 127.0.0.1.
#include "modal_answers.h"
#include "net/recording_server.h"
#include "net/update_note.h"
#include "program_fixture.h"
#include "support/release_signer.h"
#include "text/file_bytes.h"
#include "ui/frame/link_label.h"

#include <QProgressBar>
#include <QTabWidget>
#include <filesystem>
#include <sys/stat.h>

namespace tastoria::test {
namespace {

namespace fs = std::filesystem;
using test::ReleaseSigner;

// A page that announces version 4.0.4 with the archive path /u/temp.zip, which Services answers,
// and a [gg] section whose names and ids are split at '|' and paired in order; the banner test
// expects 论坛 with the forum address and 曲谱 with the second one.
const std::string kNewer =
    "[Update]\r\ndna=4.0.4\r\ndna1=1000.5\r\nrd2=/u/temp.zip\r\n"
    "[gg]\r\nname=论坛|曲谱\r\nid=http://forum.example/|https://s.example/\r\n";
// A page with an older version and no archive or links; the program reports it as already the
// latest version.
const std::string kNotNewer = "[Update]\r\ndna=4.0.3\r\ndna1=1000.4\r\n";

// The update and counter services: the page the test sets, an archive of 2,048,000 bytes (cut
// short after its header when asked to) with the signature the test sets (none: 404), and a
// count of 37.
class Services {
public:
    // The page is converted to GBK once here. m_server is declared and built last because its
    // handler captures this and reads m_page, m_signature and m_cutShort, which must already be
    // set when the first request arrives.
    explicit Services(std::string page, std::optional<std::string> signature = std::nullopt,
                      bool cutShort = false)
        : m_page(gbk(page)), m_signature(std::move(signature)), m_cutShort(cutShort),
          m_server([this](const std::string& request) { return reply(request); }) {}

    // The base address with an empty path is written into the user settings as both the update
    // server and the counter server.
    std::string url() const { return m_server.url(""); }
    // The space after the path anchors the match to the whole request target. For example,
    // "/u/temp.zip" counts "GET /u/temp.zip HTTP/1.1" but not "GET /u/temp.zip.minisig HTTP/1.1".
    int requestsFor(const std::string& path) const {
        int count = 0;
        for (const std::string& request : m_server.requests()) {
            count += request.starts_with("GET " + path + " ");
        }
        return count;
    }
    // 2,048,000 bytes is 2000 × 1024, which is why the progress caption reads 2000 KB.
    static std::string archive() { return std::string(2048000, 'z'); }

private:
    // Routes on the request line. Any request that matches no route gets the counter page with 37,
    // so the users-online check needs no route of its own.
    std::optional<std::string> reply(const std::string& request) const {
        if (request.starts_with("GET /RJ/wolnt/Update.htm ")) {
            return RecordingServer::reply(m_page);
        }
        // With no signature set, the server answers 404, which is the "no signature" case the
        // program must refuse.
        if (request.starts_with("GET /u/temp.zip.minisig ")) {
            return m_signature ? RecordingServer::reply(*m_signature)
                               : RecordingServer::reply("", {}, "404 Not Found");
        }
        if (request.starts_with("GET /u/temp.zip ")) {
            // The header promises all 2,048,000 bytes but only 1000 follow before the connection
            // closes, so the client sees a body that ends early.
            if (m_cutShort) {
                return "HTTP/1.1 200 OK\r\nContent-Length: 2048000\r\nConnection: close\r\n\r\n" +
                       archive().substr(0, 1000);
            }
            return RecordingServer::reply(archive());
        }
        if (request.starts_with("GET /?vkb ")) {
            return RecordingServer::reply("var Qpid=\"abcdefghijklmnopqrstuvwx\";");
        }
        return RecordingServer::reply("<x0>37</x0>");
    }

    const std::string m_page;
    const std::optional<std::string> m_signature;
    const bool m_cutShort;
    RecordingServer m_server;
};

// Each test gets its own program folder and server. The order of calls is SetUp, then building
// Services, then startWith.
class UpdateWindowTest : public ProgramTest {
protected:
    // A program folder as an unpacked release has it, trusting the test's own key, whose updater
    // writes down its arguments.
    void SetUp() override {
        programFolder = dir.file("program");
        fs::create_directories(programFolder + "/resources/release-keys");
        signer.emplace(programFolder + "/resources/release-keys");
        writeFile(programFolder + "/tastoria-update",
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/arguments.txt\"\n");
        ::chmod((programFolder + "/tastoria-update").c_str(), 0755);
        // The archive is written locally with the same bytes the server serves, so a signature
        // made over this file matches the downloaded archive.
        writeFile(dir.file("archive.zip"), Services::archive());
        // The tests read every box through answers.messages, so the fixture's own box closing is
        // switched off.
        closesMessageBoxes = false;
    }

    // The archive's signature by the program's trusted key.
    std::string signature() { return signer->sign(dir.file("archive.zip")); }

    // The server addresses go into the user settings before start(), because the program reads
    // them when it starts. Without the counter flag, only the update server is set.
    void startWith(const Services& services, bool counter = false) {
        writeUserIni("服务器", "升级", services.url());
        if (counter) {
            writeUserIni("服务器", "在线", services.url());
        }
        start();
    }

    // The wait gives up after 10 s and returns false, so an ASSERT_TRUE around it fails instead of
    // hanging.
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 10000);
    }

    ModalAnswers answers;
    // This is optional because the signer can only be built once SetUp has created the key folder
    // it writes into.
    std::optional<ReleaseSigner> signer;
};

TEST_F(UpdateWindowTest, YesDownloadsTheArchiveCountsItAndHandsOverToTheUpdater) {
    const std::string archiveSignature = signature();
    Services services(kNewer, archiveSignature);
    // Yes answers the update question and Ok answers the "finished, must exit" box. The boxes are
    // answered in order.
    answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
    startWith(services);
    const std::string arguments = programFolder + "/arguments.txt";
    ASSERT_TRUE(waitFor([&] { return fileExists(arguments); }));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[0],
              (AnsweredMessage{u("询问"),
                               u("发现本程序已作了更新，最新版本号:4.0.4\n请问是否立即更新？    "),
                               QMessageBox::Information, QMessageBox::Yes | QMessageBox::No}));
    EXPECT_EQ(answers.messages[1],
              (AnsweredMessage{u("Tastoria软件"), u("文件更新完毕，程序需要退出进行数据替换！"),
                               QMessageBox::Warning, QMessageBox::Ok}));
    EXPECT_EQ(caption("标签19"), u("正在更新数据，请稍候... ..."));
    EXPECT_TRUE(caption("标签20").startsWith(
        u("文件大小： 2000 KB\n已下载： 2000 KB\n已完成百分比： 100 %\n下载速度： ")));
    EXPECT_EQ(named<QProgressBar>("进度条2")->value(), 100);
    EXPECT_FALSE(named<QProgressBar>("进度条2")->isHidden());
    EXPECT_EQ(readFile(dir.file("Update/temp.zip")), Services::archive());
    EXPECT_EQ(readFile(dir.file("Update/temp.zip.minisig")), archiveSignature);
    EXPECT_EQ(readFile(dir.file("Update.ini")), gbk(kNewer));
    // This waits for the full text rather than just the file, since the script may still be
    // writing when the file first exists.
    ASSERT_TRUE(waitFor([&] { return readFile(arguments) == "Tastoria\n4.0\nDeluxe\n3\n"; }));
    // The exit timer shuts the program down so that the updater can replace it.
    EXPECT_TRUE(waitFor([&] { return program->state().quitting.load(); }));
}

// Nothing is handed over that did not arrive whole and signed by a trusted key: the caption and
// a box say why, and the program stays.
TEST_F(UpdateWindowTest, AnArchiveThatIsNotWholeAndSignedIsNotHandedOver) {
    // The stranger's key lives outside the program's release-keys folder, so its signature is well
    // formed but not trusted.
    const ReleaseSigner stranger(dir.path(), "stranger");
    // A null text means the exact wording is not checked; the refusal must instead name the
    // stranger key's id.
    struct Case {
        const char* what;
        std::optional<std::string> signature;
        bool cutShort;
        const char* text;
    } cases[] = {
        {"no signature", std::nullopt, false, "更新被拒绝，程序没有任何改动：更新文件没有签名。"},
        {"a foreign key", stranger.sign(dir.file("archive.zip"), false, {}, dir.file("x.minisig")),
         false, nullptr},
        {"a download cut short", signature(), true, "更新文件没有完整下载，程序没有任何改动。"},
    };
    for (const Case& c : cases) {
        Services services(kNewer, c.signature, c.cutShort);
        answers.buttons = {QMessageBox::Yes, QMessageBox::Ok};
        answers.messages.clear();
        startWith(services);
        ASSERT_TRUE(waitFor([&] { return answers.messages.size() == 2; })) << c.what;
        const AnsweredMessage refusal = answers.messages[1];
        EXPECT_EQ(refusal.title, u("提示")) << c.what;
        EXPECT_EQ(refusal.icon, QMessageBox::Warning) << c.what;
        EXPECT_EQ(caption("标签19"), refusal.text) << c.what;
        if (c.text != nullptr) {
            EXPECT_EQ(refusal.text, u(c.text)) << c.what;
        } else {
            EXPECT_TRUE(refusal.text.contains(
                QString::fromStdString(keyIdText(ReleaseKey::parse(stranger.publicKey())->id()))))
                << refusal.text.toStdString();
        }
        // The archive is fetched only when the signature is valid, so a bad or missing signature
        // is refused before any download. The cut-short case has a good signature and fetches
        // once.
        EXPECT_EQ(services.requestsFor("/u/temp.zip"), c.cutShort ? 1 : 0) << c.what;
        EXPECT_FALSE(fileExists(programFolder + "/arguments.txt")) << c.what;
        EXPECT_FALSE(program->state().quitting.load()) << c.what;
        // The program is dropped so the next case starts a fresh one. Services is destroyed at the
        // end of each iteration.
        program.reset();
    }
}

// With the key folder removed, the question turns into a plain Ok box, and neither the signature
// nor the archive is requested.
TEST_F(UpdateWindowTest, AProgramThatTrustsNoKeyAsksNothing) {
    Services services(kNewer, signature());
    fs::remove_all(programFolder + "/resources/release-keys");
    startWith(services);
    ASSERT_TRUE(waitFor([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages[0],
              (AnsweredMessage{u("提示"),
                               u("发现本程序已作了更新，最新版本号:4.0.4\n"
                                 "这个版本的程序没有附带发布密钥，不安装任何更新。"),
                               QMessageBox::Information, QMessageBox::Ok}));
    EXPECT_EQ(services.requestsFor("/u/temp.zip.minisig"), 0);
    EXPECT_EQ(services.requestsFor("/u/temp.zip"), 0);
}

TEST_F(UpdateWindowTest, AnUpdaterThatCannotBeStartedIsToldAndTheProgramStays) {
    fs::remove(programFolder + "/tastoria-update");
    Services services(kNewer, signature());
    // Three answers: the question, the finish box, and the box saying the updater could not start.
    answers.buttons = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok};
    startWith(services);
    ASSERT_TRUE(waitFor([&] { return answers.messages.size() == 3; }));
    EXPECT_EQ(answers.messages[2].title, u("提示"));
    EXPECT_EQ(answers.messages[2].text,
              u("无法启动升级程序 %1，程序没有任何改动。")
                  .arg(QString::fromStdString(programFolder + "/tastoria-update")));
    // The exit timer is found by its object name under the update component. Since it is inactive,
    // no shutdown has been scheduled.
    auto* exitTimer = program->updates().findChild<QTimer*>(u("升级"));
    ASSERT_NE(exitTimer, nullptr);
    EXPECT_FALSE(exitTimer->isActive());
    EXPECT_FALSE(program->state().quitting.load());
}

// The updater leaves a note of what it did; the program it starts tells it once.
TEST_F(UpdateWindowTest, TheUpdatersNoteIsToldOnceAtStart) {
    // The note is written before start(). A successful note shows as a notice, not a box, and
    // reading it once consumes it, so take then finds nothing.
    ASSERT_TRUE((UpdateNote{true, gbk("更新完成，新版本的文件都已就位。")}.write(dir.path())));
    start();
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(shownNotices->begin(), shownNotices->end(),
                           [](const QList<QVariant>& n) {
                               return n.at(0).toString() == u("更新完成，新版本的文件都已就位。");
                           });
    }));
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_FALSE(UpdateNote::take(dir.path()));
    program.reset();

    // A failed note, by contrast, is shown as a warning box.
    ASSERT_TRUE((UpdateNote{false, gbk("更新被拒绝，程序没有任何改动：更新文件没有签名。")}.write(
        dir.path())));
    start();
    ASSERT_TRUE(waitFor([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages[0],
              (AnsweredMessage{u("提示"), u("更新被拒绝，程序没有任何改动：更新文件没有签名。"),
                               QMessageBox::Warning, QMessageBox::Ok}));
}

TEST_F(UpdateWindowTest, NoDownloadsNothingAndThePagesLinksGoToTheBanner) {
    Services services(kNewer);
    answers.buttons = {QMessageBox::No};
    startWith(services);
    ASSERT_TRUE(waitFor([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(caption("标签19"), u("发现本程序已作了更新，最新版本号:4.0.4"));
    EXPECT_EQ(services.requestsFor("/u/temp.zip"), 0);
    EXPECT_FALSE(fs::exists(dir.file("Update/temp.zip")));

    // The banner: hidden at its first tick, then each entry, then one period of the label.
    auto* banner = named<LinkLabel>("超级链接框");
    std::vector<std::pair<QString, QString>> shown;
    // Four ticks, recorded as empty pairs while the label is hidden: hidden, the first link, the
    // second link, then hidden again.
    for (int i = 0; i < 4; ++i) {
        program->online().bannerTick();
        shown.push_back({banner->isHidden() ? QString() : banner->caption(),
                         banner->isHidden() ? QString() : banner->target().toString()});
    }
    EXPECT_EQ(shown,
              (std::vector<std::pair<QString, QString>>{{{}, {}},
                                                        {u("论坛"), u("http://forum.example/")},
                                                        {u("曲谱"), u("https://s.example/")},
                                                        {{}, {}}}));
}

TEST_F(UpdateWindowTest, OnlyTheSecondNotNewerCheckShowsABoxAndTheTabChecksAgain) {
    Services services(kNotNewer);
    startWith(services);
    const QString latest = u("感谢您使用检测更新功能，您目前使用的已经是最新版本程序！");
    // The check made at start only sets the caption and opens no box.
    ASSERT_TRUE(waitFor([&] { return caption("标签19") == latest; }));
    EXPECT_TRUE(answers.messages.empty());

    menuItem("V&.功能", "&F.检测更新")->trigger();
    ASSERT_TRUE(waitFor([&] { return answers.messages.size() == 1; }));
    EXPECT_EQ(answers.messages[0], (AnsweredMessage{u("提示"), latest + u("    "),
                                                    QMessageBox::Information, QMessageBox::Ok}));

    // A click on the update tab checks again while the progress caption is hidden.
    auto* tabs = named<QTabWidget>("选择夹1");
    // Tab 3 checks again here because 标签20 is still hidden.
    emit tabs->tabBarClicked(3);
    ASSERT_TRUE(waitFor([&] { return answers.messages.size() == 2; }));
    // Once 标签20 is visible, clicking tab 3 again and clicking tab 0 start no check. So the count
    // stays at three: the one at start, the menu command and the first tab click.
    named<QLabel>("标签20")->show();
    emit tabs->tabBarClicked(3);
    emit tabs->tabBarClicked(0);
    // This gives any extra request time to reach the server before counting.
    QTest::qWait(200);
    EXPECT_EQ(services.requestsFor("/RJ/wolnt/Update.htm"), 3);
}

TEST_F(UpdateWindowTest, AFailedCheckSaysSo) {
    Services services("<html>maintenance</html>");
    startWith(services);
    ASSERT_TRUE(waitFor([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages[0],
              (AnsweredMessage{u("警告"), u("联接服务器失败，请检查网络或与软件作者联系！    "),
                               QMessageBox::Warning, QMessageBox::Ok}));
    // The command runs again once the box is closed, and only one check at a time.
    ASSERT_TRUE(waitFor([&] {
        if (answers.messages.size() == 2) {
            return true;
        }
        menuItem("V&.功能", "&F.检测更新")->trigger();
        return false;
    }));
    EXPECT_EQ(services.requestsFor("/RJ/wolnt/Update.htm"), 2);
}

TEST_F(UpdateWindowTest, AnInstalledProgramIsUpdatedByItsPackageManager) {
    // Without the resources folder, the program treats itself as installed: Yes leads to a box
    // pointing to the package manager, and nothing is downloaded.
    fs::remove_all(programFolder + "/resources"); // not the layout of an unpacked release
    Services services(kNewer);
    answers.buttons = {QMessageBox::Yes};
    startWith(services);
    ASSERT_TRUE(waitFor([&] { return answers.messages.size() == 2; }));
    EXPECT_EQ(answers.messages[1].title, u("提示"));
    EXPECT_TRUE(answers.messages[1].text.contains(u("软件包管理器")));
    EXPECT_EQ(services.requestsFor("/u/temp.zip"), 0);
}

TEST_F(UpdateWindowTest, TheBottomLineShowsTheUsersOnline) {
    Services services(kNotNewer);
    // Here the counter address is set too, and the server's fallback reply supplies the count of
    // 37.
    startWith(services, true);
    EXPECT_TRUE(waitFor([&] { return caption("键盘处理") == u("当前有 37 位VKB用户与您同在"); }));
}

TEST_F(UpdateWindowTest, WithoutServicesNothingIsAsked) {
    // With no server settings written, the caption keeps its placeholder, no check object exists,
    // and the menu command asks nothing.
    start();
    QTest::qWait(100);
    EXPECT_EQ(caption("键盘处理"), u("当前有 * 位VKB用户与您同在"));
    EXPECT_EQ(program->updates().check(), nullptr);
    menuItem("V&.功能", "&F.检测更新")->trigger();
    EXPECT_TRUE(answers.messages.empty());
}

} // namespace
} // namespace tastoria::test
