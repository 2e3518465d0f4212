#pragma once

#include "base/notifier.h"

#include <QObject>

class QSystemTrayIcon;

namespace tastoria {

class NoticeOverlay;

// Notices for the user (see Notifier): a balloon at the tray icon "托盘图标" when the desktop has
// a system tray and the icon is in it; otherwise the main window's own short-lived notice, so
// that a notice with no tray to go to is not lost.
//
// show() may be called from any thread and returns at once: the notice is posted to the GUI
// thread, where shown() is emitted with the text as displayed (line breaks as '\n').
class QtNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    static constexpr int kBalloonMs = 5000;

    QtNotifier(QSystemTrayIcon& trayIcon, NoticeOverlay& overlay);

    void show(std::string_view text, int icon) override;

signals:
    void shown(const QString& text, int icon);

private:
    void showNow(const QString& text, int icon);

    QSystemTrayIcon& m_trayIcon;
    NoticeOverlay& m_overlay;
};

} // namespace tastoria
