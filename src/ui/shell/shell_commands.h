#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace tastoria {

class HelpWindow;
class MainWindow;

// The commands that tie the main window to the desktop: the help menu "H&.帮助" ("&H.使用说明"
// opens the shipped help page, "&L.在线留言" and "&G.官方站点" open the project's pages in the
// browser, "&A.关于程序" shows the about box), the tray menu "托盘" ("关于...", "显示界面",
// "退出程序") and the quick-switch item "     关闭程序", which ends the program like "退出程序".
//
// The two web addresses are settings of the installation: keys "guestbook" and "home" of the
// section "links" in resources/links.ini, a web address or a page shipped in resources/. A
// shipped page that the desktop cannot open (no program is set up to open it) shows in the
// program's own help window (HelpWindow). An empty or missing address, a missing help page or a
// web address the desktop cannot open gives no message. GUI thread.
class ShellCommands : public QObject {
    Q_OBJECT

public:
    ShellCommands(MainWindow& window, std::function<void()> exitProgram);

    void openHelp();
    void openGuestbook();
    void openHomePage();
    void showAbout();

    // The program's own help window once a page has been shown there; nullptr before.
    HelpWindow* helpWindow() const { return m_helpWindow; }

    // What the commands open: the help page, and the address of a key of resources/links.ini.
    static QUrl helpPage();
    static QUrl webLink(const char* key);
    // The about box's text as the design words it, with line breaks as "\r\n" and the design's
    // soft breaks "\r\r\n", followed by our two closing lines.
    static QString aboutText();

private:
    void open(const QUrl& link);

    MainWindow& m_window;
    std::function<void()> m_exitProgram;
    HelpWindow* m_helpWindow = nullptr; // owned by the main window
};

} // namespace tastoria
