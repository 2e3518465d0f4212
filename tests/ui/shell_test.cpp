/*
 * Exercises the main window's shell. It covers start-up registration of the vkb type and the
 * readout timer, and closing and minimizing with and without a tray. It also covers both exit
 * commands during playback, the about box, help and web links opened through the desktop or an
 * in-program help window, and the readout's clock, load and monitor launch. OpenedUrls captures
 * desktop URL requests. ShellTest adds window, tray and timer helpers over ProgramTest.
 */
#include "base/paths.h"
#include "program_fixture.h"
#include "ui/frame/readout_line.h"
#include "ui/shell/help_window.h"
#include "ui/shell/shell_commands.h"
#include "ui/shell/tray_presence.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <filesystem>

namespace tastoria {
namespace {

using test::u;

// Receives the addresses the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Registers this object as the QDesktopServices handler for each scheme, so openUrl calls the
    // slot named "open" instead of launching a desktop program. The destructor removes each
    // handler again.
    explicit OpenedUrls(const QStringList& schemes) : m_schemes(schemes) {
        for (const QString& scheme : m_schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~OpenedUrls() override {
        for (const QString& scheme : m_schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // Every URL requested, in request order.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList m_schemes;
};

class ShellTest : public test::ProgramTest {
protected:
    MainWindow& window() { return program->window(); }
    // Replaces the tray's availability check with a fixed answer, so a test picks tray behaviour
    // without a real system tray.
    void withTray(bool available) {
        program->tray().setTrayAvailable([available] { return available; });
    }
    // Found by object name. It is null when no such timer exists, which the first test asserts
    // against.
    QTimer* readoutTimer() { return window().findChild<QTimer*>(u("程序实时刷新时钟")); }
};

TEST_F(ShellTest, CreationRegistersTheScoreTypeMarksTheFolderAndShowsTheTray) {
    start();
    EXPECT_EQ(program->state().platform, gbk("未知"));
    EXPECT_FALSE(program->state().useWindowTrayIcon);
    EXPECT_TRUE(program->tray().icon().isVisible()) << "the tray-icon control is used";

    // The desktop entry under XDG_DATA_HOME must list application/x-vkb. The vkb library folder
    // gets a .directory file carrying the library comment.
    const std::string xdgData = std::getenv("XDG_DATA_HOME");
    const std::string entry = test::readFile(xdgData + "/applications/tastoria.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-vkb;"), std::string::npos);
    EXPECT_EQ(program->state().fileAssociation.isRegistered("vkb"), 1);
    EXPECT_NE(test::readFile(dataPath("vkb/.directory")).find("Comment=Tastoria本地曲谱库"),
              std::string::npos);

    // The readout timer runs from start-up and ticks once a second.
    QTimer* timer = readoutTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
}

// With no settings file the program starts on the MIDI mapper with the default key map, and
// neither starting nor ending writes one: settings are written only when the user changes them.
TEST_F(ShellTest, NoSettingsFileStartsOnTheMapperAndEndingWritesNothing) {
    start();
    EXPECT_TRUE(program->state().midi.isOpen());
    EXPECT_EQ(named<QComboBox>("设备列表")->currentIndex(), 0);
    // With no settings the key map is the default definition file, dat/vkb.vmi.
    EXPECT_EQ(program->state().keyMap.definitionFile(), dir.file("dat/vkb.vmi"));
    program->shutdown();
    EXPECT_FALSE(std::filesystem::exists(dir.file("User.ini")));
}

// With a tray, close() is refused and hides the window, and minimizing also hides it. A tray click
// restores a normal window, and a click while visible minimizes, hence hides. ended never fires
// and MIDI stays open, so hiding is not quitting.
TEST_F(ShellTest, CloseAndMinimizeHideInTheTrayAndItsClickBringsTheWindowBack) {
    start();
    withTray(true);
    QSignalSpy ended(program.get(), &MainProgram::ended);

    EXPECT_FALSE(window().close()) << "the close is refused";
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(program->state().quitting);
    // iconClicked() is called directly in place of a real click on the tray icon.
    program->tray().iconClicked();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isMinimized());

    window().showMinimized();
    // The hide follows the minimize only after events run, so the test waits up to 2 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 2000));
    program->tray().iconClicked();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isMinimized());

    program->tray().iconClicked(); // a visible window: minimized, so hidden
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 2000));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(program->state().midi.isOpen());
}

// Without a tray nothing could bring a hidden window back: the close box ends the program and a
// minimized window stays in the task bar.
TEST_F(ShellTest, WithoutATrayCloseEndsTheProgramAndMinimizeKeepsTheWindow) {
    start();
    withTray(false);
    QSignalSpy ended(program.get(), &MainProgram::ended);

    window().showMinimized();
    // Settling twice around a 20 ms wait lets any deferred hide run before the window is checked
    // as still visible.
    settle();
    QTest::qWait(20);
    settle();
    EXPECT_TRUE(window().isVisible());

    window().showNormal();
    window().close();
    // ended is checked with no wait, so it is emitted before close() returns.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << "every worker stopped in time";
    EXPECT_TRUE(program->state().quitting);
    EXPECT_FALSE(program->state().midi.isOpen());
    EXPECT_FALSE(window().isVisible());
}

// The two exit commands, here while a score plays: the tray icon goes, the timers stop, the
// playback ends before the device closes, and nothing is sent afterwards.
TEST_F(ShellTest, ExitCommandsShutDownWhilePlaying) {
    // Menu titles and item texts are given exactly as the menus hold them, padding spaces
    // included.
    const std::pair<const char*, const char*> commands[] = {
        {"托盘", "退出程序"}, {"        快速切换        ", "     关闭程序"}};
    for (const auto& [menu, item] : commands) {
        SCOPED_TRACE(item);
        // Each round starts a fresh program and resets it at the end, so the second command runs
        // on a new instance.
        start();
        QSignalSpy ended(program.get(), &MainProgram::ended);
        setScore(u("qwertyuiop asdfghjkl zxcvbnm qwertyuiop asdfghjkl"));
        // A slow speed keeps the long score playing; more than four recorded messages shows
        // playback is under way.
        named<QComboBox>("速度")->setEditText(u("20"));
        menuItem("曲谱框", "&P.自动演奏")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recording->size() > 4; }, 5000));

        menuItem(menu, item)->trigger();
        ASSERT_EQ(ended.count(), 1);
        EXPECT_TRUE(ended.at(0).at(0).toBool());
        EXPECT_FALSE(program->state().midi.isOpen());
        EXPECT_FALSE(program->tray().icon().isVisible());
        EXPECT_FALSE(window().isVisible());
        EXPECT_FALSE(readoutTimer()->isActive());
        // Comparing the message count at exit with the count 100 ms later shows nothing is sent
        // after shutdown.
        const std::size_t sentAtExit = recording->size();
        QTest::qWait(100);
        EXPECT_EQ(recording->size(), sentAtExit);
        // Resetting ends this instance before the next round's start(). Clearing makes the next
        // count begin at zero.
        program.reset();
        recording->clear();
    }
}

TEST_F(ShellTest, TrayShowItemBringsTheHiddenWindowBack) {
    start();
    window().hide();
    menuItem("托盘", "显示界面")->trigger();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isMinimized());
}

TEST_F(ShellTest, AboutBoxFromTheHelpMenuAndTheTray) {
    start();
    for (const auto& [menu, item] :
         {std::pair{"H&.帮助", "&A.关于程序"}, std::pair{"托盘", "关于..."}}) {
        message.reset();
        menuItem(menu, item)->trigger();
        ASSERT_TRUE(message.has_value()) << item;
        EXPECT_EQ(message->title, window().windowTitle());
        EXPECT_EQ(message->icon, QMessageBox::NoIcon);
        EXPECT_TRUE(message->text.startsWith(
            u("\n  Tastoria是模拟MIDI设备的程序，能完美再现127种乐器演奏的效果。在曲谱\n方面")));
        EXPECT_TRUE(message->text.contains(u("请及时跟我们联系。\n\n                  "
                                             "特别感谢为软件测试及开发做出贡献的所有成员\n")));
        EXPECT_FALSE(message->text.contains(QLatin1Char('\r')));
        // Ten pieces after splitting on '\n' means the text ends with its two closing lines and
        // nothing after them.
        EXPECT_EQ(message->text.split(QLatin1Char('\n')).size(), 10) << "two closing lines";
    }
}

TEST_F(ShellTest, HelpAndWebLinksOpenTheirPages) {
    start();
    // With file and https captured, all three help items go through the desktop, so no help window
    // is made. The first URL is a local index.html, and the other two are that same URL with
    // fragments.
    OpenedUrls opened({QStringLiteral("file"), QStringLiteral("https")});
    menuItem("H&.帮助", "&H.使用说明")->trigger();
    menuItem("H&.帮助", "&G.官方站点")->trigger();
    menuItem("H&.帮助", "&L.在线留言")->trigger();
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(program->shellCommands().helpWindow(), nullptr) << "the desktop opened them";
    EXPECT_TRUE(QFileInfo(opened.urls[0].toLocalFile()).isFile());
    EXPECT_EQ(opened.urls[0].fileName(), u("index.html"));
    // The shipped addresses are sections of the help page.
    EXPECT_EQ(opened.urls[1].adjusted(QUrl::RemoveFragment), opened.urls[0]);
    EXPECT_EQ(opened.urls[1].fragment(), u("about"));
    EXPECT_EQ(opened.urls[2].fragment(), u("feedback"));
}

// A desktop without a program for web pages (here: none at all) shows the shipped help page in
// the program's own window, at the section asked for.
TEST_F(ShellTest, WithoutALauncherTheHelpOpensInAWindowOfTheProgramsOwn) {
    start();
    EXPECT_EQ(program->shellCommands().helpWindow(), nullptr);
    menuItem("H&.帮助", "&H.使用说明")->trigger();
    HelpWindow* help = program->shellCommands().helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), u("使用说明"));
    EXPECT_EQ(help->page(), ShellCommands::helpPage());
    auto* browser = help->findChild<QTextBrowser*>(u("帮助页"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(u("Tastoria 使用说明")));

    // Closing does not destroy the window: the next help command returns the same pointer, shows
    // it again, and moves it to the feedback section.
    help->close();
    menuItem("H&.帮助", "&L.在线留言")->trigger();
    EXPECT_EQ(program->shellCommands().helpWindow(), help) << "one window, shown again";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->page().fragment(), u("feedback"));
}

TEST_F(ShellTest, ReadoutShowsClockAndLoadAndItsDoubleClickStartsTheMonitor) {
    start();
    // The first tick of the running timer replaces the captions the window starts with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caption("时间") != u("time:-:-:-"); }, 3000));
    EXPECT_TRUE(
        QRegularExpression(u("^time:\\d{1,2}:\\d\\d:\\d\\d$")).match(caption("时间")).hasMatch())
        << caption("时间").toStdString();
    EXPECT_TRUE(QRegularExpression(u("^CPU:\\d+%$")).match(caption("CPU")).hasMatch())
        << caption("CPU").toStdString();

    const std::string marker = dir.file("monitor-ran");
    test::writeFile(dir.file("gnome-system-monitor"), "#!/bin/sh\ntouch '" + marker + "'\n");
    // owner_all makes the script executable, so the PATH lookup can run it.
    std::filesystem::permissions(dir.file("gnome-system-monitor"),
                                 std::filesystem::perms::owner_all);
    test::ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
    auto* load = named<QLabel>("CPU");
    test::sendMouse(load, QEvent::MouseButtonDblClick, QPoint(4, 4), Qt::LeftButton,
                    Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(marker); }, 5000));
}

} // namespace
} // namespace tastoria

#include "shell_test.moc"
