/*
 * Picks a font size at which a text fits a width. fontFitting steps a font down in half points
 * until the text's horizontal advance fits. fitComboToItems takes the widest of a combo's items,
 * measured in the interface font at 9 points. It fits that item to the width the combo's style
 * gives its text field, and sets the resulting font on the combo.
 */
#include "ui/frame/caption_fit.h"

#include "ui/skin/interface_look.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace tastoria {
namespace {

constexpr qreal kStep = 0.5;
constexpr qreal kComboPointSize = 9.0;
constexpr qreal kSmallestComboPointSize = 6.5;
// The label is drawn inside the text field with a little room on each side.
constexpr int kComboTextMargin = 4;

int comboTextWidth(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    // The field's width less the margin: a 100-pixel field leaves 96 pixels for the label.
    return field.width() - kComboTextMargin;
}

} // namespace

QFont fontFitting(QFont font, const QString& text, int width, qreal smallestPointSize) {
    // The loop stops before smallestPointSize itself. From 9 with a smallest of 6.5 it tries 9,
    // 8.5, 8, 7.5 and 7, then falls through to 6.5.
    for (qreal size = font.pointSizeF(); size > smallestPointSize; size -= kStep) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            return font;
        }
    }
    font.setPointSizeF(smallestPointSize);
    return font;
}

void fitComboToItems(QComboBox& combo) {
    QString longest;
    const QFontMetrics metrics(interfaceFont(kComboPointSize));
    for (int i = 0; i < combo.count(); ++i) {
        const QString text = combo.itemText(i);
        // The widest item by its advance at the starting size, not the longest by characters. Of
        // equally wide items the first is kept, and an empty combo measures the empty string.
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(longest)) {
            longest = text;
        }
    }
    combo.setFont(fontFitting(interfaceFont(kComboPointSize), longest, comboTextWidth(combo),
                              kSmallestComboPointSize));
}

} // namespace tastoria
