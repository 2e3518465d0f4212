/*
 * Paints a rounded panel with an icon and wrapped text over its parent. showNotice sizes and
 * places it, then animates the opacity effect up to 1 and starts the single-shot hold timer. When
 * the timer fires, fadeOut animates the opacity back to 0, and the finished handler then hides the
 * widget. One animation drives both fades, so a new notice stops the fade in flight.
 */
#include "ui/frame/notice_overlay.h"

#include "ui/skin/interface_look.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>

namespace tastoria {
namespace {

// The panel is never wider than this, and place also keeps 24 pixels of the free area spare.
constexpr int kMaximumWidth = 440;
constexpr int kBottomMargin = 26;
constexpr int kFadeInMs = 160;
constexpr int kFadeOutMs = 450;
constexpr int kIconSize = 20;

const QColor panelColour(38, 52, 62, 236);
const QColor informationAccent(96, 170, 214);
const QColor cautionAccent(232, 160, 64);

} // namespace

NoticeOverlay::NoticeOverlay(QWidget* parent)
    : QWidget(parent), m_iconLabel(new QLabel(this)), m_textLabel(new QLabel(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QPropertyAnimation(m_opacity, "opacity", this)), m_hold(new QTimer(this)) {
    setObjectName(QStringLiteral("noticeOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGraphicsEffect(m_opacity);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 9, 16, 9);
    layout->setSpacing(10);
    m_iconLabel->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setFont(interfaceFont(9.5));
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_textLabel->setPalette(palette);
    layout->addWidget(m_textLabel, 1);

    m_hold->setSingleShot(true);
    m_hold->setInterval(kDefaultDisplayMs);
    connect(m_hold, &QTimer::timeout, this, &NoticeOverlay::fadeOut);
    // Only a fade that ends at zero hides the panel; a fade-in that finishes leaves it up.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_opacity->opacity() == 0.0) {
            hide();
        }
    });
    hide();
}

void NoticeOverlay::showNotice(const QString& text, int icon) {
    m_icon = icon;
    m_textLabel->setText(text);
    const QStyle::StandardPixmap pixmap =
        icon == 0 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    m_iconLabel->setPixmap(style()->standardIcon(pixmap).pixmap(kIconSize, kIconSize));
    place();
    raise();

    m_fade->stop();
    m_fade->setDuration(kFadeInMs);
    // A notice arriving mid-fade rises from the current opacity instead of flashing to
    // transparent; a hidden panel starts from 0.
    m_fade->setStartValue(isVisible() ? m_opacity->opacity() : 0.0);
    m_fade->setEndValue(1.0);
    show();
    m_fade->start();
    // Restarting the timer gives each new notice the full display time.
    m_hold->start();
}

QString NoticeOverlay::text() const {
    return isShowing() ? m_textLabel->text() : QString();
}

bool NoticeOverlay::isShowing() const {
    return isVisible();
}

void NoticeOverlay::setDisplayTime(int milliseconds) {
    m_hold->setInterval(milliseconds);
}

void NoticeOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panelColour);
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    // An accent bar at the left edge tells the two icons apart at a glance.
    painter.setBrush(m_icon == 0 ? cautionAccent : informationAccent);
    painter.drawRoundedRect(QRectF(0, 0, 4, height()), 2, 2);
}

// As wide as the notice's longest line, so that the line breaks it carries are the only ones,
// unless that is wider than the window allows.
void NoticeOverlay::place() {
    const QWidget* area = parentWidget();
    // The sibling's x bounds the area only if it is visible, shares the parent and sits right of
    // 0; otherwise the whole parent width is used.
    const int areaWidth = m_clearOf != nullptr && m_clearOf->isVisible() &&
                                  m_clearOf->parentWidget() == area && m_clearOf->x() > 0
                              ? m_clearOf->x()
                              : area->width();
    // Example: a 600-wide parent with no sibling gives min(440, 576) = 440, and a sibling at x 400
    // gives min(440, 376) = 376.
    const int available = std::min(kMaximumWidth, areaWidth - 24);
    const QMargins margins = layout()->contentsMargins();
    // With margins 14 and 16, icon 20 and spacing 10, the text gets at most 440 - 60 = 380 pixels.
    const int textRoom =
        available - margins.left() - margins.right() - kIconSize - layout()->spacing();
    int longest = 0;
    for (const QString& line : m_textLabel->text().split(QLatin1Char('\n'))) {
        longest = std::max(longest, m_textLabel->fontMetrics().horizontalAdvance(line));
    }
    // Longer lines are capped at textRoom, so they still wrap.
    m_textLabel->setFixedWidth(std::min(longest + 2, textRoom));
    layout()->activate();
    // activate() runs first so that sizeHint sees the new label width. The size is then capped to
    // the free space and raised to at least 160 wide.
    QSize size = sizeHint().boundedTo(QSize(available, area->height()));
    size.setWidth(std::max(size.width(), 160));
    resize(size);
    move((areaWidth - size.width()) / 2, area->height() - size.height() - kBottomMargin);
}

void NoticeOverlay::fadeOut() {
    m_fade->stop();
    m_fade->setDuration(kFadeOutMs);
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

} // namespace tastoria
