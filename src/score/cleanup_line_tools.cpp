/*
 * Implements the cleanup window's line tools on UTF-8 text. whiteSpaceAt returns the byte length
 * of the white-space character at a position, so the scans in replaceBlankRuns and isAddress step
 * over the two multi-byte spaces whole. replaceBlankRuns collapses runs of white space, and
 * markLinkLines splits the text at each "\n" and lets markedLine wrap a line that is a lone
 * address.
 */
#include "score/cleanup_line_tools.h"

#include <array>

namespace tastoria {
namespace {

// Length of the white-space character at pos, 0 when there is none.
std::size_t whiteSpaceAt(std::string_view text, std::size_t pos) {
    // pos must be below text.size(); every caller checks this before calling.
    switch (text[pos]) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v':
        return 1;
    default:
        break;
    }
    for (std::string_view wide : {std::string_view("\xC2\xA0"), std::string_view("\xE3\x80\x80")}) {
        // compare clamps the count at the text's end, so a multi-byte space cut short there reads
        // as no white space.
        if (text.compare(pos, wide.size(), wide) == 0) {
            return wide.size();
        }
    }
    return 0;
}

// Every maximal run of white space with at least two line breaks replaced by replacement.
std::string replaceBlankRuns(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        int lineBreaks = 0;
        while (end < text.size()) {
            const std::size_t length = whiteSpaceAt(text, end);
            if (length == 0) {
                break;
            }
            lineBreaks += text[end] == '\n' ? 1 : 0;
            end += length;
        }
        if (end == i) {
            out += text[i++];
            continue;
        }
        // Example: in "a  \n \nb" the run "  \n \n" holds two breaks, so removeEmptyLines gives
        // "a\nb", dropping the first line's trailing blanks too; the run in "a \nb" holds one
        // break and is copied unchanged.
        out.append(lineBreaks >= 2 ? replacement : text.substr(i, end - i));
        i = end;
    }
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[i]) {
            return false;
        }
    }
    return true;
}

bool isAddress(std::string_view word) {
    constexpr std::array<std::string_view, 8> schemes = {
        "http://", "https://", "mms://", "rtsp://", "pnm://", "ftp://", "mmst://", "mmsu://"};
    for (std::string_view scheme : schemes) {
        if (startsWithIgnoringCase(word, scheme) && word.size() > scheme.size()) {
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (whiteSpaceAt(word, i) != 0) {
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

std::string markedLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::string(line);
    }
    std::size_t end = line.size();
    // Only one-byte white space is trimmed here, so a trailing multi-byte space stays in word and
    // makes isAddress reject the line.
    while (end > start && whiteSpaceAt(line, end - 1) == 1) {
        --end;
    }
    const std::string_view word = line.substr(start, end - start);
    if (!isAddress(word)) {
        return std::string(line);
    }
    return std::string(line.substr(0, start)) + "[url]" + std::string(word) + "[/url]";
}

} // namespace

std::string removeEmptyLines(std::string_view text) {
    return replaceBlankRuns(text, "\n");
}

std::string keepOneEmptyLine(std::string_view text) {
    return replaceBlankRuns(text, "\n\n");
}

std::string addEmptyLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // The "\r" of a "\r\n" was already copied, so this yields "\r\n\r\n" and keeps the
            // line-ending style.
            out += i > 0 && text[i - 1] == '\r' ? "\n\r\n" : "\n\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string markLinkLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The <= lets a text that ends in "\n" pass its empty last line through markedLine; an empty
    // text yields one empty line and so an empty result.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out += markedLine(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace tastoria
