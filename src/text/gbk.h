#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The system's text is GBK (code page 936): settings, score files, key-map files and server
// replies. The engine keeps text as GBK bytes in std::string and converts only at the edges.
namespace tastoria {

// GBK bytes to UTF-8. Bytes that do not decode become U+FFFD; never fails.
std::string gbkToUtf8(std::string_view gbk);

// Bytes in a character set that iconv knows by the name charset ("GB18030", "WINDOWS-1252") to
// UTF-8. Bytes that do not decode become U+FFFD, one at a time; nullopt for an unknown charset.
std::optional<std::string> decodeToUtf8(std::string_view bytes, const std::string& charset);

// Length of the UTF-8 sequence at pos (pos < bytes.size()), 0 when none is well formed there:
// no overlong forms, surrogates or values beyond U+10FFFF.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t pos);

// True when the bytes are well-formed UTF-8 throughout (an empty text is).
bool isValidUtf8(std::string_view bytes);

// UTF-8 to GBK bytes. Characters GBK cannot hold become "?"; never fails.
std::string utf8ToGbk(std::string_view utf8);

// A UTF-8 literal of the design (message, caption, separator) as GBK bytes. Callers on hot
// paths keep the result in a static.
inline std::string gbk(std::string_view utf8) { return utf8ToGbk(utf8); }

// A byte above 128 starts a two-byte character; every other byte is a character by itself.
constexpr bool isLeadByte(unsigned char byte) { return byte > 128; }

// Length in bytes of the character that starts at pos: 2 for a lead byte followed by another
// byte, else 1. pos must be inside text.
inline std::size_t characterLength(std::string_view text, std::size_t pos) {
    return isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Number of characters in a window, counted from its first byte: a lead byte and the byte after
// it count as one, a lone lead byte at the end counts as none, every other byte as one.
// "Tab " counts 4, "删" 1, "八加" 2.
std::size_t characterCount(std::string_view window);

// True when pos is the first byte of a character, walking from the start of text.
bool isCharacterStart(std::string_view text, std::size_t pos);

// Replaces every occurrence of from (matched at character boundaries) with to.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Position of the first occurrence of needle at a character boundary, from pos on; npos if none.
std::size_t findAtBoundary(std::string_view text, std::string_view needle, std::size_t pos = 0);

// The same, for a walk forward through one text with many searches: knownStart is a character
// start at or before pos (0 always is one); the search looks back no further than it, and moves
// it up to the last position it found to start a character. Linear in the text over the walk.
std::size_t findAtBoundary(std::string_view text, std::string_view needle, std::size_t pos,
                           std::size_t& knownStart);

// ASCII-case-insensitive search at character boundaries ("MPwolnt", "||", ".vkb").
std::size_t findIgnoringCase(std::string_view text, std::string_view needle);

// True when text holds a control character (a byte below 0x20, or 0x7F): text that is to stand
// on one line of a header or an INI file must not.
bool hasControlCharacter(std::string_view text);

// ASCII lower-casing; bytes of two-byte characters are left alone.
std::string asciiLower(std::string_view text);

} // namespace tastoria
