#pragma once

#include <QFont>
#include <QString>

class QComboBox;

namespace tastoria {

// font at the largest size, from its own down to smallestPointSize in half points, at which text
// is at most width pixels wide; at smallestPointSize when none is narrow enough.
QFont fontFitting(QFont font, const QString& text, int width, qreal smallestPointSize);

// Gives combo the largest size of the interface font (9 pt down to 6.5 pt) at which its longest
// item shows whole in its text field (a device name such as "Tastoria MIDI Mapper" in a narrow
// list). Call after the items are in and the combo has its width.
void fitComboToItems(QComboBox& combo);

} // namespace tastoria
