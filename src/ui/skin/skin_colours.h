#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace tastoria {

// The hue, saturation and brightness shifts of the interface settings, as they act on a skin's
// colours:
// - hue 0-180 turns the hue by twice as many degrees, so the slider covers the whole circle;
// - saturation 0-100 raises the saturation by up to double (greys stay grey);
// - brightness 0-100 moves the value up to a quarter of the way towards white.
// All zero leaves every colour as it is. Alpha is kept.
struct HsvShift {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;

    bool isIdentity() const { return hue == 0 && saturation == 0 && brightness == 0; }
};

QColor shiftedColour(const QColor& colour, const HsvShift& shift);

// WCAG's contrast ratio of two colours: 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// Every role but the text roles (isTextRole), in every colour group. A text role that the shift
// leaves with less than 4.5:1 contrast on its surface becomes black or white, whichever reads
// better (disabled text excepted).
QPalette shiftedPalette(const QPalette& palette, const HsvShift& shift);

} // namespace tastoria
