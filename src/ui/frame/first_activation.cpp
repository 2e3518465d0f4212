#include "ui/frame/first_activation.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tastoria {

FirstActivation::FirstActivation(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

bool FirstActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && !m_reported) {
        if (event->type() == QEvent::ActivationChange && m_window.isActiveWindow()) {
            report();
        } else if (event->type() == QEvent::Show) {
            // Queued: a desktop that activates the window does so meanwhile, and the order stays.
            QTimer::singleShot(0, this, &FirstActivation::report);
        }
    }
    return false;
}

void FirstActivation::report() {
    if (!m_reported) {
        m_reported = true;
        emit firstActivated();
    }
}

} // namespace tastoria
