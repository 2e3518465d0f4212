/*
 * Hides the main window in the system tray instead of closing or minimizing it, when a tray
 * exists. The constructor gives the icon a fallback picture, routes its left click to iconClicked
 * and filters the window's events. The filter turns Close into a hide or a program exit, and a
 * minimize into a deferred hide, asking m_trayAvailable each time.
 */
#include "ui/shell/tray_presence.h"

#include "base/paths.h"
#include "ui/frame/main_window.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tastoria {

TrayPresence::TrayPresence(MainWindow& window, std::function<void()> exitProgram)
    : m_window(window), m_icon(window.builtControl<QSystemTrayIcon>(QStringLiteral("托盘图标"))),
      m_exitProgram(std::move(exitProgram)),
      m_trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable) {
    // An icon already set on the built control is kept; only a missing one is loaded from
    // resources.
    if (m_icon.icon().isNull()) {
        m_icon.setIcon(QIcon(QString::fromStdString(resourcesDirectory() + "/icons/tastoria.png")));
    }
    // The right click needs nothing here: the icon pops up its menu "托盘" itself.
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    iconClicked();
                }
            });
    m_window.installEventFilter(this);
}

void TrayPresence::setTrayAvailable(std::function<bool()> trayAvailable) {
    m_trayAvailable = std::move(trayAvailable);
}

void TrayPresence::show() {
    m_icon.show();
}

void TrayPresence::remove() {
    m_icon.hide();
}

void TrayPresence::iconClicked() {
    // A visible window is minimized, and the event filter then hides it when a tray exists.
    if (m_window.isVisible()) {
        m_window.showMinimized();
    } else {
        bringForward(m_window);
    }
}

void TrayPresence::bringForward(QWidget& window) {
    window.showNormal();
    window.raise();
    window.activateWindow();
}

bool TrayPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) {
        return false;
    }
    if (event->type() == QEvent::Close) {
        if (m_trayAvailable()) {
            // Ignoring the event keeps the window alive, and returning true keeps the close from
            // reaching it.
            event->ignore();
            m_window.hide();
            return true;
        }
        // Without a tray the program exits, and returning false lets the close go on.
        m_exitProgram();
        return false;
    }
    if (event->type() == QEvent::WindowStateChange && m_window.isMinimized() && m_trayAvailable()) {
        // Hidden once the state change has run its course; a window hidden from inside it
        // comes back minimized on some platforms.
        QTimer::singleShot(0, &m_window, [this] {
            if (m_window.isMinimized()) {
                m_window.hide();
            }
        });
    }
    return false;
}

} // namespace tastoria
