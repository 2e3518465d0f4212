/*
 * A plain-text label drawn underlined in the link colour. A left-button release inside it emits
 * clicked and, when a target is set, opens that target.
 */
#include "ui/frame/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace tastoria {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    // Plain text shows a caption's markup characters as written.
    setTextFormat(Qt::PlainText);
    setForegroundRole(QPalette::Link);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::setLink(const QString& caption, const QUrl& target) {
    setText(caption);
    m_target = target;
    setCursor(m_target.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only a left release still over the label counts, so pressing and dragging off it does
    // nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    emit clicked();
    if (!m_target.isEmpty()) {
        QDesktopServices::openUrl(m_target);
    }
}

} // namespace tastoria
