/*
 * Reads a skin file: INI-like text that starts with a [skin] section, may have [palette], [glass]
 * and [keyboard] sections, and may end with a [style] section whose remainder is the style sheet.
 * readSkinFile opens and size-checks the file; parseSkinFile walks it line by line, filling a
 * SkinFile. paletteOver later lays the collected colours over a base palette in file order.
 * Unknown sections and keys are skipped, and values that do not read leave what was set before.
 */
#include "ui/skin/skin_file.h"

#include <QFile>
#include <QStringView>

namespace tastoria {
namespace {

struct RoleName {
    const char* name;
    QPalette::ColorRole role;
};

// Key names of the [palette] section; "disabled-text" is handled separately by addColour.
constexpr RoleName kRoles[] = {
    {"window", QPalette::Window},
    {"window-text", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternate-base", QPalette::AlternateBase},
    {"text", QPalette::Text},
    {"button", QPalette::Button},
    {"button-text", QPalette::ButtonText},
    {"bright-text", QPalette::BrightText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
    {"highlight", QPalette::Highlight},
    {"highlighted-text", QPalette::HighlightedText},
    {"link", QPalette::Link},
    {"link-visited", QPalette::LinkVisited},
    {"tooltip-base", QPalette::ToolTipBase},
    {"tooltip-text", QPalette::ToolTipText},
    {"placeholder-text", QPalette::PlaceholderText},
};

// None holds until the first header; keys under Other sections are ignored.
enum class Section { None, Skin, Palette, Glass, Keyboard, Other };

Section sectionNamed(const QString& name) {
    if (name == QLatin1String("skin")) {
        return Section::Skin;
    }
    if (name == QLatin1String("palette")) {
        return Section::Palette;
    }
    if (name == QLatin1String("glass")) {
        return Section::Glass;
    }
    if (name == QLatin1String("keyboard")) {
        return Section::Keyboard;
    }
    return Section::Other;
}

// Each recognised key appends an entry instead of replacing one, so a repeated key leaves both
// entries, and paletteOver lets the later one win.
void addColour(SkinFile& skin, const QString& name, const QString& value) {
    const QColor colour = QColor::fromString(value);
    if (!colour.isValid()) {
        return;
    }
    if (name == QLatin1String("disabled-text")) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            skin.colours.append({QPalette::Disabled, {role, colour}});
        }
        return;
    }
    for (const RoleName& known : kRoles) {
        if (name == QLatin1String(known.name)) {
            skin.colours.append({QPalette::All, {known.role, colour}});
            return;
        }
    }
}

// "top, bottom" or one colour for both; nothing when a colour does not read.
std::optional<std::pair<QColor, QColor>> deckColours(const QString& value) {
    // "red" gives one part, used for both top and bottom; "red, blue" gives two; three or more
    // parts, or an empty value, give nothing.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() > 2) {
        return std::nullopt;
    }
    const QColor top = QColor::fromString(parts.front().trimmed());
    const QColor bottom = QColor::fromString(parts.back().trimmed());
    if (!top.isValid() || !bottom.isValid()) {
        return std::nullopt;
    }
    return std::pair{top, bottom};
}

// A practice colour of the [keyboard] section; false for any other name.
bool setGuideColour(GuideColours& colours, const QString& name, const QString& value) {
    QColor* target = name == QLatin1String("next")         ? &colours.next
                     : name == QLatin1String("after-next") ? &colours.afterNext
                     : name == QLatin1String("right")      ? &colours.right
                     : name == QLatin1String("wrong")      ? &colours.wrong
                                                           : nullptr;
    if (target == nullptr) {
        return false;
    }
    const QColor colour = QColor::fromString(value);
    // An unreadable colour keeps the previous one, but the name still counts as known.
    if (colour.isValid()) {
        *target = colour;
    }
    return true;
}

} // namespace

bool isTextRole(QPalette::ColorRole role) {
    switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
    case QPalette::BrightText:
    case QPalette::HighlightedText:
    case QPalette::ToolTipText:
    case QPalette::PlaceholderText:
        return true;
    default:
        return false;
    }
}

// Entries are applied in file order. An All entry sets every group, so "text" after
// "disabled-text" overwrites the Disabled text colour as well.
QPalette SkinFile::paletteOver(const QPalette& base) const {
    QPalette palette = base;
    for (const auto& [group, roleColour] : colours) {
        palette.setColor(group, roleColour.first, roleColour.second);
    }
    return palette;
}

// Unreadable is reported only when the file cannot be opened; an oversized file and one that does
// not parse are NotASkin. The problem only means something when skin is empty.
SkinFileReading readSkinFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, SkinFileProblem::Unreadable};
    }
    // The size is checked before reading, so an oversized file is never loaded.
    if (file.size() > kSkinFileMaximumSize) {
        return {std::nullopt, SkinFileProblem::NotASkin};
    }
    return {parseSkinFile(file.readAll()), SkinFileProblem::NotASkin};
}

std::optional<SkinFile> parseSkinFile(const QByteArray& bytes) {
    SkinFile skin;
    Section section = Section::None;
    const QString text = QString::fromUtf8(bytes);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        // A last line without '\n' ends at the text's end; trimmed() also drops the '\r' of CRLF
        // lines.
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        const QString line = text.mid(lineStart, lineEnd - lineStart).trimmed();
        const qsizetype next = lineEnd + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#'))) {
            lineStart = next;
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Header names are trimmed and lower-cased, so "[ Palette ]" selects the palette
            // section.
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            // The first header must be [skin]; any other first header rejects the file, [style]
            // included.
            if (section == Section::None && name != QLatin1String("skin")) {
                return std::nullopt;
            }
            if (name == QLatin1String("style")) {
                // Everything after the [style] header line is kept verbatim, and parsing stops, so
                // later brackets and keys belong to the sheet.
                skin.styleSheet = next < text.size() ? text.mid(next) : QString();
                return skin;
            }
            section = sectionNamed(name);
            lineStart = next;
            continue;
        }
        // A key line before any header rejects the file.
        if (section == Section::None) {
            return std::nullopt;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' or with an empty name ("=x") are skipped.
        if (equals > 0) {
            const QString name = line.left(equals).trimmed().toLower();
            const QString value = line.mid(equals + 1).trimmed();
            if (section == Section::Skin && name == QLatin1String("name")) {
                skin.name = value;
            } else if (section == Section::Palette) {
                addColour(skin, name, value);
            } else if (section == Section::Keyboard && name == QLatin1String("deck")) {
                // An unreadable deck sets nothing, which also drops a deck read earlier.
                skin.keyboardDeck = deckColours(value);
            } else if (section == Section::Keyboard) {
                setGuideColour(skin.guideColours, name, value);
            } else if (section == Section::Glass && name == QLatin1String("opacity")) {
                bool ok = false;
                const double opacity = value.toDouble(&ok);
                // An opacity that does not read or lies outside 0.2 to 1.0 leaves the default.
                if (ok && opacity >= 0.2 && opacity <= 1.0) {
                    skin.glassOpacity = opacity;
                }
            }
        }
        lineStart = next;
    }
    // A file with only the [skin] header yields a skin; an empty file, or one holding only
    // comments, yields nothing.
    return section == Section::None ? std::nullopt : std::optional<SkinFile>(skin);
}

} // namespace tastoria
