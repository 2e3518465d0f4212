#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPlainTextEdit;
class QPushButton;

namespace tastoria {

// The font of a score text box: the desktop's font dialog with a colour choice beside it, since
// the desktop's dialog has none. It opens with the box's current face, size, bold, italic,
// underline and strike-out and its text colour; OK gives the box the chosen font and colour,
// Cancel leaves the box as it was. The dialog is "字体设置"; its font part is "字体" and its
// colour button "颜色". GUI thread.
class BoxFontDialog : public QDialog {
    Q_OBJECT

public:
    BoxFontDialog(QWidget* parent, const QFont& font, const QColor& colour);

    QFont chosenFont() const;
    QColor chosenColour() const { return m_colour; }
    // Sets the colour as the colour button would (for callers that already know it).
    void setChosenColour(const QColor& colour);

    // Runs the dialog over parent for box; true when the user confirmed and the box changed. The
    // chosen font and colour stay the box's when the skin or its colours change.
    static bool chooseFor(QWidget* parent, QPlainTextEdit& box);

    static QColor textColour(const QPlainTextEdit& box);

private:
    void pickColour();

    QFontDialog* m_fonts;
    QPushButton* m_colourButton;
    QColor m_colour;
};

} // namespace tastoria
