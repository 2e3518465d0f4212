/*
 * Edits INI files by parsing the whole file into Line records. Each record keeps a line's exact
 * text and terminator and marks the line as a section header, a key or other. A read finds the
 * first matching section, then the first matching key between it and the next header; failing
 * that, it returns the trimmed default. A write reparses the file and changes the records through
 * setValue for each pair. It then joins them again with serialise, so untouched lines keep their
 * bytes.
 */
#include "text/profile.h"

#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/numbers.h"

#include <optional>

namespace tastoria {
namespace {

// Any control byte or space counts as blank; every byte of a GBK two-byte character is above 32,
// so trimming never cuts one.
constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool namesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

// One line of the file as it stands, with its terminator, and what it means.
struct Line {
    enum class Kind { Other, Section, Key };
    std::string text; // without terminator
    std::string terminator;
    Kind kind = Kind::Other;
    std::string name;  // section or key name, trimmed
    std::string value; // key value, trimmed
};

std::vector<Line> parse(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Lines split on LF only; a CR just before the LF, or at the very end of the file, goes
        // into the terminator, and any other CR stays in the text.
        std::size_t nl = bytes.find('\n', start);
        Line line;
        std::size_t end = nl == std::string::npos ? bytes.size() : nl;
        std::size_t textEnd = end;
        if (textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        line.text = bytes.substr(start, textEnd - start);
        // The terminator is "\r\n", "\n", a final "\r", or empty for an unterminated last line;
        // serialise needs it to reproduce the file byte for byte.
        line.terminator =
            bytes.substr(textEnd, (nl == std::string_view::npos ? end : end + 1) - textEnd);
        lines.push_back(std::move(line));
        start = nl == std::string::npos ? bytes.size() : nl + 1;
    }
    for (Line& line : lines) {
        std::string_view body = trim(line.text);
        if (body.empty() || body.front() == ';') {
            continue;
        }
        if (body.front() == '[') {
            // Searching at character boundaries keeps a "]" byte inside a two-byte character from
            // closing the name; with no "]" at all, the rest of the line is the name.
            std::size_t close = findAtBoundary(body, "]");
            line.kind = Line::Kind::Section;
            line.name = trim(body.substr(1, close == std::string_view::npos ? body.npos
                                                                               : close - 1));
            continue;
        }
        line.kind = Line::Kind::Key;
        // Only the first "=" splits, so "a=b=c" is key a with value b=c; a line with no "=" is a
        // key with an empty value.
        std::size_t eq = findAtBoundary(body, "=");
        if (eq == std::string_view::npos) {
            line.name = body;
        } else {
            line.name = trim(body.substr(0, eq));
            line.value = trim(body.substr(eq + 1));
        }
    }
    return lines;
}

// Index range [first, last) of the lines of a section's body; nothing when the section is absent.
struct SectionRange {
    std::size_t header;
    std::size_t bodyEnd;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first matching section counts, so the keys of a repeated section are never read
        // or written; findKey likewise stops at the first matching key.
        if (lines[i].kind == Line::Kind::Section && namesEqual(lines[i].name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != Line::Kind::Section) {
                ++end;
            }
            return SectionRange{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, SectionRange range,
                                   std::string_view key) {
    for (std::size_t i = range.header + 1; i < range.bodyEnd; ++i) {
        if (lines[i].kind == Line::Kind::Key && namesEqual(lines[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string_view callerName(std::string_view name) { return trim(name); }

std::string fitBuffer(std::string_view value) {
    constexpr std::size_t limit = kProfileValueBuffer - 1;
    if (value.size() <= limit) {
        return std::string(value);
    }
    std::size_t cut = limit;
    // If bytes 10238 and 10239 form one character, position 10239 is no character start, so the
    // cut moves to 10238 and the whole character is dropped.
    if (!isCharacterStart(value, cut)) {
        --cut; // never leave half a two-byte character at the end
    }
    return std::string(value.substr(0, cut));
}

std::string_view unquote(std::string_view value) {
    // Only a matching pair is removed: "'abc'" gives abc, while "'abc"" and a lone quote stay as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

Line makeSectionLine(std::string_view section) {
    Line line;
    // Built by appending: GCC 12 at -O3 misreads `"[" + std::string(...)` as an overlapping copy.
    line.text.reserve(section.size() + 2);
    line.text += '[';
    line.text += section;
    line.text += ']';
    line.terminator = "\r\n";
    line.kind = Line::Kind::Section;
    line.name = section;
    return line;
}

Line makeKeyLine(std::string_view key, std::string_view value) {
    Line line;
    // Written as key=value with no spaces around "="; value holds the trimmed form that parse
    // would store.
    line.text = std::string(key) + "=" + std::string(value);
    line.terminator = "\r\n";
    line.kind = Line::Kind::Key;
    line.name = key;
    line.value = trim(value);
    return line;
}

void setValue(std::vector<Line>& lines, std::string_view section, std::string_view key,
              std::string_view value) {
    std::optional<SectionRange> range = findSection(lines, section);
    if (!range) {
        // An unterminated last line gets CR LF first, so the new header starts on a line of its
        // own.
        if (!lines.empty() && lines.back().terminator.empty()) {
            lines.back().terminator = "\r\n";
        }
        lines.push_back(makeSectionLine(section));
        lines.push_back(makeKeyLine(key, value));
        return;
    }
    if (std::optional<std::size_t> at = findKey(lines, *range, key)) {
        // Keep the key as the file spells it; only its value changes.
        Line updated = makeKeyLine(lines[*at].name, value);
        updated.terminator = lines[*at].terminator.empty() ? "" : lines[*at].terminator;
        lines[*at] = std::move(updated);
        return;
    }
    // Append after the last non-blank line of the section, before blank lines that separate it
    // from the next one.
    std::size_t insertAt = range->bodyEnd;
    // For the lines "[A]", "x=1", "", "[B]", bodyEnd is 3 and this loop stops at 2, after x=1. It
    // never passes the first body line, so insertAt - 1 is at least the header.
    while (insertAt > range->header + 1 && trim(lines[insertAt - 1].text).empty()) {
        --insertAt;
    }
    if (lines[insertAt - 1].terminator.empty()) {
        lines[insertAt - 1].terminator = "\r\n";
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), makeKeyLine(key, value));
}

std::string serialise(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& line : lines) {
        out += line.text;
        out += line.terminator;
    }
    return out;
}

} // namespace

namespace {

std::string fallbackValue(std::string_view defaultValue) {
    while (!defaultValue.empty() && defaultValue.back() == ' ') {
        defaultValue.remove_suffix(1);
    }
    return fitBuffer(defaultValue);
}

} // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    std::optional<std::string> bytes = readFileBytes(std::string(callerName(path)));
    if (!bytes) {
        return fallbackValue(defaultValue);
    }
    return readProfileText(*bytes, section, key, defaultValue);
}

std::string readProfileText(std::string_view fileBytes, std::string_view section,
                            std::string_view key, std::string_view defaultValue) {
    std::string fallback = fallbackValue(defaultValue);
    std::vector<Line> lines = parse(fileBytes);
    std::optional<SectionRange> range = findSection(lines, callerName(section));
    if (!range) {
        return fallback;
    }
    std::optional<std::size_t> at = findKey(lines, *range, callerName(key));
    if (!at) {
        return fallback;
    }
    // Trimming happened at parse time and the quotes go next, so blanks inside the quotes survive.
    return fitBuffer(unquote(lines[*at].value));
}

int readProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue) {
    // The default goes through as its decimal text, so a missing key reads back as defaultValue
    // itself.
    return atoiText(readProfileString(path, section, key, std::to_string(defaultValue)));
}

bool writeProfileStrings(const std::string& path, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
    std::string file(callerName(path));
    // A missing or unreadable file parses as no lines, so the first write creates it holding only
    // the new section and keys.
    std::vector<Line> lines = parse(readFileBytes(file).value_or(std::string{}));
    for (const auto& [key, value] : values) {
        // Section and key names are trimmed as they are on reading, but values are written as
        // given; a key listed twice ends up with its last value.
        setValue(lines, callerName(section), callerName(key), value);
    }
    return writeFileAtomically(file, serialise(lines));
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    return writeProfileStrings(path, section, {{std::string(key), std::string(value)}});
}

} // namespace tastoria
