/*
 * Keeps a widget's own font and text colour across skin changes through one filter object owned by
 * the widget. keepFont and keepTextColour find or make that object with of(), store the value and
 * apply it at once; after that, every StyleChange the widget receives makes apply set the stored
 * values again.
 */
#include "ui/skin/kept_look.h"

#include <QEvent>
#include <QWidget>

namespace tastoria {

KeptLook::KeptLook(QWidget& widget) : QObject(&widget), m_widget(widget) {
    setObjectName(QStringLiteral("keptLook"));
    widget.installEventFilter(this);
}

// The search covers direct children by object name only, so repeated calls for one widget share
// one object, which keeps the font and the colour together; a new object is parented to the
// widget, which deletes it.
KeptLook& KeptLook::of(QWidget& widget) {
    if (auto* kept =
            widget.findChild<KeptLook*>(QStringLiteral("keptLook"), Qt::FindDirectChildrenOnly)) {
        return *kept;
    }
    return *new KeptLook(widget);
}

void KeptLook::keepFont(QWidget& widget, const QFont& font) {
    KeptLook& kept = of(widget);
    kept.m_font = font;
    kept.apply();
}

void KeptLook::keepTextColour(QWidget& widget, const QColor& colour) {
    KeptLook& kept = of(widget);
    kept.m_textColour = colour;
    kept.apply();
}

// Only what differs is set again, so setting it causes no further style change.
void KeptLook::apply() {
    if (m_font && m_widget.font() != *m_font) {
        m_widget.setFont(*m_font);
    }
    if (m_textColour && m_widget.palette().color(QPalette::Text) != *m_textColour) {
        QPalette palette = m_widget.palette();
        palette.setColor(QPalette::Text, *m_textColour);
        m_widget.setPalette(palette);
    }
}

bool KeptLook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_widget && event->type() == QEvent::StyleChange) {
        apply();
    }
    // The event is never consumed, so the widget itself still handles the StyleChange.
    return QObject::eventFilter(watched, event);
}

} // namespace tastoria
