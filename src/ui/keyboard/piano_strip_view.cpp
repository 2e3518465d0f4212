/*
 * Draws the piano keys it is given, each in its lit, guide or flash state, and reports left-button
 * actions as notes. setKeys rebuilds the per-index state (lit flags and guide marks), the
 * note-to-index map and the drawing order. Every other call finds its key through that map, so a
 * note without a key is ignored. Repaints cover only the changed key's rect. paintEvent paints the
 * damaged keys in drawing order, whites before blacks. A single-shot timer is re-armed for the
 * next flash to expire.
 */
#include "ui/keyboard/piano_strip_view.h"

#include "ui/skin/interface_look.h"

#include <QMouseEvent>
#include <QPainter>

namespace tastoria {
namespace {

const QColor keybed(24, 24, 28);
const QColor whiteKeyEdge(128, 134, 140);
const QColor blackKeyShine(70, 70, 76);

} // namespace

PianoStripView::PianoStripView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("画板2"));
    setFixedSize(Width, Height);
    // The attribute is allowed because paintEvent fills the whole damaged area with the keybed
    // colour before painting the keys.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The timer is single-shot and is re-armed by flash and expireFlashes, each time for the
    // soonest pending expiry.
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, &PianoStripView::expireFlashes);
}

void PianoStripView::setKeys(std::vector<StripKey> keys) {
    m_keys = std::move(keys);
    // The lit flags and the guide marks are sized to the key count, so an index i names the same
    // key in m_keys, m_lit and m_guides.
    m_lit.assign(m_keys.size(), false);
    m_guides.resize(m_keys.size());
    m_indexByNote.clear();
    m_drawOrder.clear();
    for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
        // The first key with a note wins. A later duplicate is still drawn and hit-tested, but it
        // can never be lit or marked, since every note lookup gives the first index.
        if (!m_indexByNote.contains(m_keys[i].note)) {
            m_indexByNote.insert(m_keys[i].note, i);
        }
    }
    // Two passes: white keys in list order, then black keys. Black keys are therefore painted over
    // white ones, and noteAt, which scans backwards, meets them first.
    for (bool black : {false, true}) {
        for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
            if (m_keys[i].black == black) {
                m_drawOrder.push_back(i);
            }
        }
    }
    update();
}

QRect PianoStripView::keyRect(int note) const {
    const int i = m_indexByNote.value(note, -1);
    return i < 0 ? QRect() : m_keys[i].rect;
}

int PianoStripView::noteAt(const QPoint& pos) const {
    // The scan runs from the topmost key down. A point on a black key that also lies inside the
    // white key's rect returns the black key's note. Points on the bare keybed return 0.
    for (auto it = m_drawOrder.rbegin(); it != m_drawOrder.rend(); ++it) {
        if (m_keys[*it].rect.contains(pos)) {
            return m_keys[*it].note;
        }
    }
    return 0;
}

void PianoStripView::setLit(int note, bool lit) {
    const int i = m_indexByNote.value(note, -1);
    // An unknown note or an unchanged state returns without a repaint.
    if (i < 0 || m_lit[i] == lit) {
        return;
    }
    m_lit[i] = lit;
    repaintKey(i);
}

bool PianoStripView::isLit(int note) const {
    const int i = m_indexByNote.value(note, -1);
    return i >= 0 && m_lit[i];
}

void PianoStripView::clearLit() {
    for (int i = 0; i < static_cast<int>(m_lit.size()); ++i) {
        if (m_lit[i]) {
            m_lit[i] = false;
            repaintKey(i);
        }
    }
}

void PianoStripView::setGuide(int note, KeyGuide guide) {
    const int i = m_indexByNote.value(note, -1);
    // The key is repainted only when setGuide returns true.
    if (i >= 0 && m_guides.setGuide(static_cast<std::size_t>(i), guide)) {
        repaintKey(i);
    }
}

KeyGuide PianoStripView::guide(int note) const {
    const int i = m_indexByNote.value(note, -1);
    return i < 0 ? KeyGuide::None : m_guides.guide(static_cast<std::size_t>(i));
}

void PianoStripView::clearGuides() {
    for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
        if (m_guides.setGuide(static_cast<std::size_t>(i), KeyGuide::None)) {
            repaintKey(i);
        }
    }
}

void PianoStripView::flash(int note, KeyFlash flash) {
    const int i = m_indexByNote.value(note, -1);
    if (i >= 0 && m_guides.setFlash(static_cast<std::size_t>(i), flash)) {
        repaintKey(i);
        // start() replaces any pending interval with the time to the soonest expiry. A negative
        // value leaves the timer as it is.
        const int due = m_guides.msToNextExpiry();
        if (due >= 0) {
            m_flashTimer.start(due);
        }
    }
}

KeyFlash PianoStripView::flashOf(int note) const {
    const int i = m_indexByNote.value(note, -1);
    return i < 0 ? KeyFlash::None : m_guides.flash(static_cast<std::size_t>(i));
}

void PianoStripView::expireFlashes() {
    // Each index that expire() returns is repainted.
    for (std::size_t i : m_guides.expire()) {
        repaintKey(static_cast<int>(i));
    }
    const int due = m_guides.msToNextExpiry();
    if (due >= 0) {
        m_flashTimer.start(due);
    }
}

void PianoStripView::setGuideColours(const GuideColours& colours) {
    // The colours may touch any key, so a change repaints the whole strip.
    if (!(m_guideColours == colours)) {
        m_guideColours = colours;
        update();
    }
}

// A white key's repaint also redraws the black keys over it, through the clip region.
void PianoStripView::repaintKey(int index) {
    update(m_keys[index].rect);
}

void PianoStripView::paintKey(QPainter& painter, int index) const {
    const StripKey& key = m_keys[index];
    // face yields an invalid colour when no guide or flash shows. A valid face draws the key as
    // lit in that colour even when m_lit is false. Otherwise a lit key takes keyLitColour().
    const QColor guideFace = m_guides.face(static_cast<std::size_t>(index), m_lit[index],
                                           m_guideColours);
    const bool lit = m_lit[index] || guideFace.isValid();
    const QColor litFace = guideFace.isValid() ? guideFace : keyLitColour();
    const QRect r = key.rect;
    if (!key.black) {
        painter.fillRect(r, lit ? litFace : QColor(Qt::white));
        painter.setPen(whiteKeyEdge);
        // Shrinking by one pixel keeps the one-pixel outline inside the key's rect. A stroked
        // QRect covers its size plus the pen width.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(r, lit ? litFace : QColor(Qt::black));
    if (lit) {
        // The edge keeps a lit black key apart from a lit white key beside it.
        painter.setPen(litFace.darker(160));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        // A thin highlight along the lower end gives the flat black key some depth.
        painter.fillRect(QRect(r.left() + 2, r.bottom() - 3, r.width() - 4, 2), blackKeyShine);
    }
}

void PianoStripView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Clipping keeps the keybed fill and the key faces inside the damaged area.
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), keybed);
    for (int index : m_drawOrder) {
        // Keys outside the damaged region are skipped.
        if (event->region().intersects(m_keys[index].rect)) {
            paintKey(painter, index);
        }
    }
}

void PianoStripView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The note is remembered so that later moves report only a change of key.
        m_noteUnderPress = noteAt(event->position().toPoint());
        emit pressed(m_noteUnderPress);
    }
}

void PianoStripView::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button() of its own, so the held buttons are tested instead.
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const int note = noteAt(event->position().toPoint());
    if (note != m_noteUnderPress) {
        m_noteUnderPress = note;
        emit draggedOver(note);
    }
}

void PianoStripView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The key is cleared before reporting. The release target is hit-tested afresh at the
        // release point.
        m_noteUnderPress = 0;
        emit released(noteAt(event->position().toPoint()));
    }
}

// A quick second click is a second press, as on a real key.
void PianoStripView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

} // namespace tastoria
