#pragma once

#include "ui/keyboard/key_guide.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace tastoria {

// One label of the keyboard picture.
struct PictureKey {
    // Design name: "按键" + decimal virtual-key code for the 60 playable keys, "标签68" for the
    // lower part of Enter; empty for the decoration labels, which are never played or lit.
    QString name;
    QString caption;
    QRect rect; // in picture coordinates
    // The label continues the key right above it (Enter's lower part): it is drawn over that
    // key's lower edge, so that two labels of one colour read as one key.
    bool joinsAbove = false;
};

// The picture of the computer keyboard (canvas "画板3", 461 × 116): the 60 playable key labels
// and the decoration labels laid out like a PC keyboard (function row, main block, editing and
// arrow keys, numeric keypad). It draws the lit state it is given and reports mouse actions; it
// decides nothing. In particular Enter is two labels ("按键13" and "标签68") that the caller
// lights together.
//
// Mouse reports (left button only; key = design name under the cursor, empty over a
// decoration label or the background):
//   pressed(key)        the button went down (a double-click's second press included);
//   draggedOver(key)    while the button is down, the cursor moved onto another key or off
//                       every key (key empty);
//   released(key)       the button went up, key = where it went up;
//   doubleClicked(key)  after the pressed() of the second click.
class KeyboardPicture : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 461;
    static constexpr int Height = 116;

    explicit KeyboardPicture(QWidget* parent = nullptr);

    // "按键" + vk, the name of the label of a playable key.
    static QString keyName(int vk);
    // The font a key's caption is drawn in: the picture's 7.5 pt, smaller where the caption
    // would not fit the key ("PgUp", "Home"), so that no caption is cut.
    static QFont captionFont(const QString& caption, const QRect& keyRect);

    // Every label, playable and decoration, in drawing order.
    const std::vector<PictureKey>& keys() const { return m_keys; }
    bool hasKey(const QString& name) const;
    QString caption(const QString& name) const; // empty when there is no such key
    QRect keyRect(const QString& name) const;   // null when there is no such key
    // The named key under pos (picture coordinates); empty when there is none.
    QString keyAt(const QPoint& pos) const;

    // Lit state of a named key: lit keys are drawn RGB(192, 96, 0), idle ones RGB(185, 208, 219).
    // Unknown names are ignored. Only the changed key is repainted.
    void setLit(const QString& name, bool lit);
    bool isLit(const QString& name) const;
    void clearLit();

    // Practice's marks, apart from the lit state (see KeyGuideMarks): the chord to play next and
    // the one after it, and a short flash after a right or a wrong strike. A flash shows over the
    // lit colour, the lit colour over a guide. Unknown names are ignored; only changed keys are
    // repainted.
    void setGuide(const QString& name, KeyGuide guide);
    KeyGuide guide(const QString& name) const;
    void clearGuides();
    void flash(const QString& name, KeyFlash flash);
    KeyFlash flashOf(const QString& name) const;
    void setGuideColours(const GuideColours& colours);
    const GuideColours& guideColours() const { return m_guideColours; }

    // The deck behind the keys, top and bottom of its gradient: the program's own slate, or a
    // skin's.
    void setDeck(const QColor& top, const QColor& bottom);
    static std::pair<QColor, QColor> ownDeck();
    std::pair<QColor, QColor> deck() const { return m_deck; }

    QSize sizeHint() const override { return {Width, Height}; }

signals:
    void pressed(const QString& key);
    void draggedOver(const QString& key);
    void released(const QString& key);
    void doubleClicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int indexOf(const QString& name) const;
    void repaintKey(int index);
    void startPress(const QPoint& pos);
    void expireFlashes();

    std::vector<PictureKey> m_keys;
    std::vector<bool> m_lit;
    KeyGuideMarks m_guides;
    GuideColours m_guideColours;
    QTimer m_flashTimer;
    QHash<QString, int> m_indexByName;
    QString m_keyUnderPress; // while the left button is down: the key last reported
    std::pair<QColor, QColor> m_deck = ownDeck();
};

} // namespace tastoria
