#pragma once

#include "ui/keyboard/key_guide.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <optional>
#include <utility>

namespace tastoria {

// A skin file (".she"): UTF-8 text in three parts, so that a user can write one in a text editor.
//
//   [skin]                     first section, required: marks the file as a skin
//   name = Aero                shown nowhere yet; for the reader of the file
//   [palette]                  colours of the palette roles (any colour Qt reads: #rrggbb, names)
//   window = #e8eef2           roles: window, window-text, base, alternate-base, text, button,
//   ...                        button-text, bright-text, light, midlight, mid, dark, shadow,
//                              highlight, highlighted-text, link, link-visited, tooltip-base,
//                              tooltip-text, placeholder-text; disabled-text sets the disabled
//                              window text, text and button text
//   [glass]
//   opacity = 0.9              the main window's opacity at the highest glass transparency
//   [keyboard]
//   deck = #1d336e, #12224a    the deck behind the keyboard picture's keys, top and bottom of
//                              its gradient (one colour: the same at both); the keys keep
//                              their own colours
//   next = #2070e0             practice's keys to play next, and after-next, right, wrong (the
//                              flashes after a right and a wrong strike); each optional
//   [style]
//   QMenu { ... }              the rest of the file is a Qt style sheet, used as it stands;
//                              colours written palette(role) follow the palette and the hue,
//                              saturation and brightness sliders, fixed colours stay as written
//
// Lines starting with ";" or "#" and blank lines are skipped before [style]; names are not case
// sensitive; unknown names and colours Qt cannot read are skipped. A role the skin leaves out
// keeps the program's own colour.
struct SkinFile {
    QString name;
    QList<std::pair<QPalette::ColorGroup, std::pair<QPalette::ColorRole, QColor>>> colours;
    double glassOpacity = 0.9;
    // Top and bottom of the keyboard picture's deck; none keeps the program's own.
    std::optional<std::pair<QColor, QColor>> keyboardDeck;
    // Practice's colours for both keyboard pictures: the program's own where the skin is silent.
    GuideColours guideColours;
    QString styleSheet;

    // The palette base with the skin's colours put in.
    QPalette paletteOver(const QPalette& base) const;
};

constexpr qint64 kSkinFileMaximumSize = 1 << 20;

enum class SkinFileProblem { Unreadable, NotASkin };

struct SkinFileReading {
    std::optional<SkinFile> skin;
    SkinFileProblem problem = SkinFileProblem::NotASkin; // when there is no skin
};

// Files larger than kSkinFileMaximumSize are no skins.
SkinFileReading readSkinFile(const QString& path);
std::optional<SkinFile> parseSkinFile(const QByteArray& bytes);

// Text roles keep their colour under the hue, saturation and brightness shifts, so text stays
// readable on whatever the shifts make of the surfaces.
bool isTextRole(QPalette::ColorRole role);

} // namespace tastoria
