#pragma once

#include "ui/keyboard/key_guide.h"

#include <QHash>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <vector>

class QPainter;

namespace tastoria {

// One key of the piano strip as the keyboard engine lays it out.
struct StripKey {
    int note;   // MIDI note the key plays
    QRect rect; // in strip coordinates; may reach past the strip's edges
    bool black;
};

// The strip of piano keys (canvas "画板2", 594 × 70). It draws the keys it is given, white keys
// first and black keys on top, and their lit state: idle white keys white, idle black keys
// black, lit keys RGB(192, 96, 0). The key list and its geometry come from the keyboard engine;
// this widget decides nothing.
//
// Mouse reports (left button only; note = key under the cursor, a black key winning over the
// white key beneath it; 0 where there is no key):
//   pressed(note)       the button went down;
//   draggedOver(note)   while the button is down, the cursor moved onto another key or off
//                       every key (note 0);
//   released(note)      the button went up, note = where it went up.
class PianoStripView : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 594;
    static constexpr int Height = 70;

    explicit PianoStripView(QWidget* parent = nullptr);

    // Replaces the keys; every key starts idle. A note given twice keeps its first key.
    void setKeys(std::vector<StripKey> keys);
    const std::vector<StripKey>& keys() const { return m_keys; }
    QRect keyRect(int note) const; // null when the note has no key

    // The note of the key under pos (strip coordinates), 0 when there is none.
    int noteAt(const QPoint& pos) const;

    // Lit state by note. A note without a key is ignored (it sounds but lights nothing). Only
    // the changed key is repainted.
    void setLit(int note, bool lit);
    bool isLit(int note) const;
    void clearLit();

    // Practice's marks by note, as KeyboardPicture has them: next, after next and the right and
    // wrong flashes. A note without a key is ignored.
    void setGuide(int note, KeyGuide guide);
    KeyGuide guide(int note) const;
    void clearGuides();
    void flash(int note, KeyFlash flash);
    KeyFlash flashOf(int note) const;
    void setGuideColours(const GuideColours& colours);
    const GuideColours& guideColours() const { return m_guideColours; }

    QSize sizeHint() const override { return {Width, Height}; }

signals:
    void pressed(int note);
    void draggedOver(int note);
    void released(int note);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void repaintKey(int index);
    void paintKey(QPainter& painter, int index) const;
    void expireFlashes();

    std::vector<StripKey> m_keys;
    std::vector<int> m_drawOrder; // indices into m_keys: white keys, then black keys
    std::vector<bool> m_lit;
    KeyGuideMarks m_guides;
    GuideColours m_guideColours;
    QTimer m_flashTimer;
    QHash<int, int> m_indexByNote;
    int m_noteUnderPress = 0;
};

} // namespace tastoria
