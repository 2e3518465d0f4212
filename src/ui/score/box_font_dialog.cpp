/*
 * Embeds a QFontDialog as a plain child widget of this dialog and puts a colour button beside the
 * dialog's own OK and Cancel, its icon a 16 × 16 swatch of the current colour. chooseFor builds
 * the dialog from a box's font and text colour, runs it modally, and on OK passes both choices to
 * KeptLook.
 */
#include "ui/score/box_font_dialog.h"

#include "ui/skin/kept_look.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tastoria {

BoxFontDialog::BoxFontDialog(QWidget* parent, const QFont& font, const QColor& colour)
    : QDialog(parent), m_fonts(new QFontDialog(font, this)),
      m_colourButton(new QPushButton(tr("颜色..."), this)), m_colour(colour) {
    setObjectName(QStringLiteral("字体设置"));
    setWindowTitle(tr("字体"));
    m_fonts->setObjectName(QStringLiteral("字体"));
    // Embedded as a part of this dialog: our own buttons confirm font and colour together.
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Qt::Widget turns the font dialog from a top-level window into a child, so the layout below
    // can hold it inside this dialog.
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setCurrentFont(font);
    m_colourButton->setObjectName(QStringLiteral("颜色"));
    // Goes through setChosenColour, not only the initializer, so the button shows its swatch from
    // the start.
    setChosenColour(colour);
    connect(m_colourButton, &QPushButton::clicked, this, &BoxFontDialog::pickColour);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_colourButton);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(row);
}

QFont BoxFontDialog::chosenFont() const {
    return m_fonts->currentFont();
}

void BoxFontDialog::setChosenColour(const QColor& colour) {
    m_colour = colour;
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    m_colourButton->setIcon(QIcon(swatch));
}

void BoxFontDialog::pickColour() {
    // The colour dialog returns an invalid colour when the user cancels it; the chosen colour then
    // stays as it was.
    const QColor picked = QColorDialog::getColor(m_colour, this, tr("颜色"));
    if (picked.isValid()) {
        setChosenColour(picked);
    }
}

QColor BoxFontDialog::textColour(const QPlainTextEdit& box) {
    // The Text role of the palette is the colour the box draws its plain text in.
    return box.palette().color(QPalette::Text);
}

bool BoxFontDialog::chooseFor(QWidget* parent, QPlainTextEdit& box) {
    BoxFontDialog dialog(parent, box.font(), textColour(box));
    // Nothing touches box unless the dialog is accepted, so Cancel or closing the window leaves
    // font and colour unchanged.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    KeptLook::keepFont(box, dialog.chosenFont());
    KeptLook::keepTextColour(box, dialog.chosenColour());
    return true;
}

} // namespace tastoria
