#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace tastoria {

// The updater's only window: 380 × 79 without a caption text, the status label "标签1" and the
// timer "时钟1", which alternates the label between its two texts every 100 ms from creation
// on, so the user sees that the update is alive, until the label shows what the update did.
class UpdaterWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 380;
    static constexpr int Height = 79;
    static constexpr int kAnimationMs = 100;

    explicit UpdaterWindow(QWidget* parent = nullptr);

    QLabel& status() { return *m_status; }
    void tick();
    // Ends the animation and shows what the update did.
    void showOutcome(const QString& text);

signals:
    // Once: at the first activation, or just after the first show when the desktop does not
    // activate the window (no window manager, focus-stealing prevention).
    void firstActivated();

private:
    QLabel* m_status;
    QTimer* m_timer;
    bool m_phase = false;
};

} // namespace tastoria
