#include "ui/shell/shell_commands.h"

#include "base/paths.h"
#include "text/file_bytes.h"
#include "text/profile.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/shell/help_window.h"
#include "ui/shell/tray_presence.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>

namespace tastoria {

ShellCommands::ShellCommands(MainWindow& window, std::function<void()> exitProgram)
    : m_window(window), m_exitProgram(std::move(exitProgram)) {
    const MainMenus& menus = window.menus();
    auto on = [&](const QString& menu, const QString& item, auto command) {
        connect(menus.action(menu, item), &QAction::triggered, this, command);
    };
    const QString help = QStringLiteral("H&.帮助");
    on(help, QStringLiteral("&H.使用说明"), [this] { openHelp(); });
    on(help, QStringLiteral("&L.在线留言"), [this] { openGuestbook(); });
    on(help, QStringLiteral("&G.官方站点"), [this] { openHomePage(); });
    on(help, QStringLiteral("&A.关于程序"), [this] { showAbout(); });
    const QString tray = QStringLiteral("托盘");
    on(tray, QStringLiteral("关于..."), [this] { showAbout(); });
    on(tray, QStringLiteral("显示界面"), [this] { TrayPresence::bringForward(m_window); });
    on(tray, QStringLiteral("退出程序"), [this] { m_exitProgram(); });
    on(QStringLiteral("        快速切换        "), QStringLiteral("     关闭程序"),
       [this] { m_exitProgram(); });
}

QUrl ShellCommands::helpPage() {
    return QUrl::fromLocalFile(QString::fromStdString(resourcesDirectory() + "/help/index.html"));
}

// An address with a scheme is opened as it stands; one without is a page shipped in resources/
// (with an optional "#section"), so an installation without web pages of its own still opens
// something useful.
QUrl ShellCommands::webLink(const char* key) {
    const QString address =
        fromGbk(readProfileString(resourcesDirectory() + "/links.ini", "links", key, ""));
    const QUrl link(address, QUrl::StrictMode);
    if (address.isEmpty() || !link.isValid() || !link.scheme().isEmpty()) {
        return link;
    }
    QUrl shipped =
        QUrl::fromLocalFile(QString::fromStdString(resourcesDirectory() + "/") + link.path());
    shipped.setFragment(link.fragment());
    return shipped;
}

void ShellCommands::openHelp() {
    const QUrl page = helpPage();
    if (fileExists(page.toLocalFile().toStdString())) {
        open(page);
    }
}

void ShellCommands::openGuestbook() {
    if (const QUrl link = webLink("guestbook"); link.isValid() && !link.isEmpty()) {
        open(link);
    }
}

void ShellCommands::openHomePage() {
    if (const QUrl link = webLink("home"); link.isValid() && !link.isEmpty()) {
        open(link);
    }
}

// The desktop opens it when it has a program for it; a shipped page it cannot open is shown in
// the program's own help window instead of nothing.
void ShellCommands::open(const QUrl& link) {
    if (QDesktopServices::openUrl(link) || !link.isLocalFile()) {
        return;
    }
    if (m_helpWindow == nullptr) {
        m_helpWindow = new HelpWindow(&m_window);
    }
    m_helpWindow->showPage(link);
}

QString ShellCommands::aboutText() {
    return tr("\r\n  Tastoria是模拟MIDI设备的程序，能完美再现127种乐器演奏的效果。在曲谱\r\n"
              "方面支持目前网上能找到的所有Flash钢琴曲谱，而且软件本身也集成了曲谱上传\r\n"
              "和获取功能，解决了找谱难的问题。软件可以挂载外部音源，使音质音效不受局限\r\n"
              "。最重 要的一点软件是永久免费的。在此谢谢大家选择使用本程序，如有任何使\r\n"
              "用或者技术上的问题，请及时跟我们联系。\r\r\n\r\r\n"
              "                  特别感谢为软件测试及开发做出贡献的所有成员\r\r\n"
              "                  联系我们：请选择“帮助”菜单中的“在线留言”\r\n"
              "                  Tastoria 开发组 版权所有，保留一切权利");
}

// A message box without icon, titled with the window's caption. The design's soft breaks
// ("\r\r\n") and hard breaks ("\r\n") both show as one line break.
void ShellCommands::showAbout() {
    QString text = aboutText();
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, m_window.windowTitle(), text, QMessageBox::Ok, &m_window);
    box.exec();
}

} // namespace tastoria
