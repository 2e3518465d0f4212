#pragma once

#include <QObject>
#include <functional>

class QSystemTrayIcon;
class QWidget;

namespace tastoria {

class MainWindow;

// The program's presence in the tray and the hiding of the main window: the tray icon
// "托盘图标" (tip "Tastoria", the popup menu "托盘" on a right click), shown from the window's
// creation until shutdown removes it, its left click, and the window's close box and minimize.
//
// With a system tray, the window hides there: the close box hides it (the program keeps running;
// only the exit commands end it), minimizing hides it, and a left click on the icon minimizes a
// visible window (so it hides) or brings a hidden one back. Double clicks and other buttons do
// nothing.
//
// Without a system tray a hidden window could never come back: there the close box ends the
// program (exitProgram) and minimizing leaves the window in the task bar.
//
// Whether a tray exists is asked at each event (a tray may come and go with the panel); tests
// give their own answer. GUI thread.
class TrayPresence : public QObject {
    Q_OBJECT

public:
    TrayPresence(MainWindow& window, std::function<void()> exitProgram);

    // Replaces the question whether the desktop has a system tray (tests).
    void setTrayAvailable(std::function<bool()> trayAvailable);

    // Start-up: shows the tray icon. Shutdown: removes it.
    void show();
    void remove();

    // The icon's left click.
    void iconClicked();

    // Makes a window visible in the normal state and brings it to the foreground.
    static void bringForward(QWidget& window);

    QSystemTrayIcon& icon() const { return m_icon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& m_window;
    QSystemTrayIcon& m_icon;
    std::function<void()> m_exitProgram;
    std::function<bool()> m_trayAvailable;
};

} // namespace tastoria
