#include "text/gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace tastoria {
namespace {

// One conversion with iconv; an invalid or unconvertible sequence is replaced and skipped.
std::string convert(std::string_view input, const char* to, const char* from,
                    std::string_view replacement, std::size_t badInputSkip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(input);
    }
    std::string out;
    out.reserve(input.size() * 3 / 2 + 8);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: replace the offending sequence and go on after it.
            out.append(replacement);
            std::size_t skip = errno == EINVAL ? inLeft : std::min(badInputSkip, inLeft);
            if (errno == EILSEQ && badInputSkip == 0) {
                // The bytes to step over: a whole code point when one is well formed there (a
                // character the target cannot hold), else the one byte that is not UTF-8, so a
                // stray byte never swallows the characters after it.
                skip = std::max<std::size_t>(1, utf8SequenceLength(std::string_view(in, inLeft), 0));
            }
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF; // the range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > bytes.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string gbkToUtf8(std::string_view gbkText) {
    return convert(gbkText, "UTF-8", "GBK", "\xEF\xBF\xBD", 1);
}

std::optional<std::string> decodeToUtf8(std::string_view bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    iconv_close(cd);
    return convert(bytes, "UTF-8", charset.c_str(), "\xEF\xBF\xBD", 1);
}

std::string utf8ToGbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8", "?", 0); }

std::size_t characterCount(std::string_view window) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < window.size();) {
        if (isLeadByte(static_cast<unsigned char>(window[i]))) {
            if (i + 1 >= window.size()) {
                break;
            }
            i += 2;
        } else {
            i += 1;
        }
        ++count;
    }
    return count;
}

bool isCharacterStart(std::string_view text, std::size_t pos) {
    std::size_t i = 0;
    while (i < pos) {
        i += characterLength(text, i);
    }
    return i == pos;
}

std::size_t findAtBoundary(std::string_view text, std::string_view needle, std::size_t pos) {
    std::size_t knownStart = 0;
    return findAtBoundary(text, needle, pos, knownStart);
}

// A byte after which a character always starts: one of 128 or below is a character by itself or
// the second byte of one. So before a position, only the bytes above 128 back to the last such
// byte (or to a known start) decide: they pair up from there, and the position starts a
// character when there is an even number of them. Occurrences are found by the library's byte
// search and only then tested, so a search costs little more than the byte search itself.
std::size_t findAtBoundary(std::string_view text, std::string_view needle, std::size_t pos,
                           std::size_t& knownStart) {
    if (needle.empty()) {
        return pos <= text.size() ? pos : std::string_view::npos;
    }
    for (std::size_t hit = text.find(needle, pos); hit != std::string_view::npos;
         hit = text.find(needle, hit + 1)) {
        std::size_t runStart = hit;
        while (runStart > knownStart &&
               isLeadByte(static_cast<unsigned char>(text[runStart - 1]))) {
            --runStart;
        }
        if ((hit - runStart) % 2 == 0) {
            knownStart = hit;
            return hit;
        }
        knownStart = hit + 1; // hit is the second byte of a character
    }
    return std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return std::string(text);
    }
    // One walk over the character starts: a search from the start of the text after every hit
    // would make long texts with many hits (a whole score) quadratic.
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i + from.size() <= text.size()) {
        if (text.compare(i, from.size(), from) != 0) {
            i += characterLength(text, i);
            continue;
        }
        out.append(text.substr(copied, i - copied));
        out.append(to);
        copied = i + from.size();
        while (i < copied) {
            i += characterLength(text, i);
        }
    }
    out.append(text.substr(copied));
    return out;
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += characterLength(out, i)) {
        char& c = out[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares like asciiLower(text) == asciiLower(needle) for a text that starts at a character
// boundary: within two-byte characters the bytes are compared as they are.
bool equalIgnoringCase(std::string_view text, std::string_view needle) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        if (length == 1 ? lowerAscii(text[i]) != lowerAscii(needle[i])
                        : text.compare(i, 2, needle, i, 2) != 0) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::size_t findIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) {
        return 0;
    }
    // Walks the text once and stops at the first hit: the markers looked for usually stand near
    // the start of long texts.
    for (std::size_t i = 0; i + needle.size() <= text.size(); i += characterLength(text, i)) {
        if (lowerAscii(text[i]) == lowerAscii(needle[0]) &&
            equalIgnoringCase(text.substr(i, needle.size()), needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace tastoria
