/*
 * Applies the look's hue, saturation and brightness shifts to single colours and to whole
 * palettes, and measures WCAG contrast so that shifted text stays readable. shiftedPalette runs
 * every non-text role through shiftedColour. Then, for the active and inactive groups only, it
 * checks each text role against its shifted surface with contrastRatio and swaps unreadable text
 * for black or white.
 */
#include "ui/skin/skin_colours.h"

#include "ui/skin/skin_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tastoria {
namespace {

constexpr int kHueDegreesPerStep = 2;
// WCAG's minimum contrast for body text.
constexpr double kReadableContrast = 4.5;

// Each text role and the surface it is drawn on.
constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextOnGround[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::HighlightedText, QPalette::Highlight},
    {QPalette::ToolTipText, QPalette::ToolTipBase},
};

} // namespace

QColor shiftedColour(const QColor& colour, const HsvShift& shift) {
    if (shift.isIdentity() || !colour.isValid()) {
        return colour;
    }
    int hue = 0;
    int saturation = 0;
    int value = 0;
    int alpha = 0;
    // QColor::getHsv reports hue -1 for achromatic colours; the check below leaves that hue alone,
    // so greys stay grey.
    colour.getHsv(&hue, &saturation, &value, &alpha);
    const int hueSteps = std::clamp(shift.hue, 0, 180);
    const int saturationShift = std::clamp(shift.saturation, 0, 100);
    const int brightnessShift = std::clamp(shift.brightness, 0, 100);
    if (hue >= 0) {
        // Example: hue 350 with 10 steps gives 350 + 20 = 370, which wraps to 10.
        hue = (hue + hueSteps * kHueDegreesPerStep) % 360;
    }
    // Saturation grows in proportion to itself: 100 with a shift of 50 becomes 150, a shift of 100
    // doubles it, and the result is capped at 255. A saturation of 0 stays 0.
    saturation = std::min(255, saturation + saturation * saturationShift / 100);
    // Integer arithmetic: value 55 with brightness 100 becomes 55 + 200 * 100 / 400 = 105.
    value = value + (255 - value) * brightnessShift / 400;
    return QColor::fromHsv(hue, saturation, value, alpha);
}

double contrastRatio(const QColor& first, const QColor& second) {
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) {
            // The WCAG sRGB linearisation of one channel in 0..1.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 added to both sides bounds the ratio: black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette shiftedPalette(const QPalette& palette, const HsvShift& shift) {
    if (shift.isIdentity()) {
        return palette;
    }
    QPalette shifted = palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = static_cast<QPalette::ColorRole>(role);
            // Text roles keep the skin's colours here; they are only replaced below when they
            // become unreadable.
            if (colourRole == QPalette::NoRole || isTextRole(colourRole)) {
                continue;
            }
            shifted.setColor(group, colourRole,
                             shiftedColour(palette.color(group, colourRole), shift));
        }
        if (group == QPalette::Disabled) {
            continue; // disabled text is meant to be faint
        }
        for (const auto& [text, ground] : kTextOnGround) {
            // The surface is taken from the shifted palette, so the test is made against what will
            // actually be drawn.
            const QColor surface = shifted.color(group, ground);
            if (contrastRatio(shifted.color(group, text), surface) < kReadableContrast) {
                const QColor black(Qt::black);
                const QColor white(Qt::white);
                shifted.setColor(
                    group, text,
                    contrastRatio(black, surface) > contrastRatio(white, surface) ? black : white);
            }
        }
    }
    return shifted;
}

} // namespace tastoria
