#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace tastoria {

// A short-lived notice inside the main window, for desktops without a tray to show a balloon
// at: a small panel centred near the bottom of its parent, with the notice's icon and text, that
// fades in, stays for the display time and fades out. A new notice replaces the one showing.
// Mouse events pass through it, so the keys beneath stay playable. GUI thread only.
class NoticeOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultDisplayMs = 4500;

    explicit NoticeOverlay(QWidget* parent);

    // Icon 0 marks a notice to wait or take care, icon 1 plain information (see Notifier).
    void showNotice(const QString& text, int icon);

    // The text and icon of the notice on show; empty text when none is.
    QString text() const;
    int icon() const { return m_icon; }
    bool isShowing() const;

    void setDisplayTime(int milliseconds);

    // A sibling whose controls the notice must leave uncovered (the speed and velocity deck):
    // the notice is centred in the part of the parent to its left.
    void keepClearOf(const QWidget* sibling) { m_clearOf = sibling; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void fadeOut();

    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    QTimer* m_hold;
    int m_icon = 1;
    const QWidget* m_clearOf = nullptr;
};

} // namespace tastoria
