/*
 * Turns engine text into a QString and hands it to the GUI thread, where it goes to the tray
 * balloon or to the window's overlay.
 */
#include "ui/frame/qt_notifier.h"

#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/notice_overlay.h"

#include <QSystemTrayIcon>

namespace tastoria {

QtNotifier::QtNotifier(QSystemTrayIcon& trayIcon, NoticeOverlay& overlay)
    : m_trayIcon(trayIcon), m_overlay(overlay) {}

void QtNotifier::show(std::string_view text, int icon) {
    // The conversion runs on the calling thread, and the lambda captures the result by value, so
    // the queued call holds its own text.
    QString shownText = engineText(text);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMetaObject::invokeMethod(
        this, [this, shownText, icon] { showNow(shownText, icon); }, Qt::QueuedConnection);
}

void QtNotifier::showNow(const QString& text, int icon) {
    if (QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon.isVisible()) {
        // Icon 0 gives a warning balloon; any other value gives an information one.
        m_trayIcon.showMessage(QStringLiteral("Tastoria"), text,
                               icon == 0 ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                               kBalloonMs);
    } else {
        m_overlay.showNotice(text, icon);
    }
    emit shown(text, icon);
}

} // namespace tastoria
