#pragma once

#include <QObject>

class QWidget;

namespace tastoria {

// The first activation of a window, reported once: when it first becomes the active window, or
// just after it is first shown when the desktop does not activate it (no window manager,
// focus-stealing prevention), so that what waits for it does not wait for a click. It watches
// the window's events, and so reports before the window's own handlers see the activation.
class FirstActivation : public QObject {
    Q_OBJECT

public:
    explicit FirstActivation(QWidget& window);

signals:
    void firstActivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QWidget& m_window;
    bool m_reported = false;
};

} // namespace tastoria
