/*
 * Finds a page's character set in a fixed order and converts the page to UTF-8. pageCharset first
 * checks for a byte-order mark. Next it looks for a charset label in each "<meta" element of the
 * lower-cased first 1024 bytes, maps that label through fixed alias lists or asks iconv about its
 * upper-cased name, and else tests all the bytes for UTF-8. pageAsUtf8 repeats the mark check to
 * strip the mark, then decodes the rest unless the charset is UTF-8.
 */
#include "text/page_encoding.h"

#include "text/gbk.h"

#include <array>

namespace tastoria {
namespace {

constexpr std::size_t kPrescanLength = 1024;

struct ByteOrderMark {
    std::string_view bytes;
    const char* charset;
};
constexpr std::array<ByteOrderMark, 3> kByteOrderMarks = {{
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
}};

// Points into the static table; no mark is a prefix of another, so at most one matches.
const ByteOrderMark* byteOrderMark(std::string_view bytes) {
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.starts_with(mark.bytes)) {
            return &mark;
        }
    }
    return nullptr;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// The label after "charset" and "=" in a lowered meta element, or empty.
std::string charsetLabel(std::string_view meta) {
    // Each occurrence of "charset" is tried in turn, so one inside a content attribute counts, and
    // one not followed by "=" after blanks is passed over.
    for (std::size_t at = meta.find("charset"); at != std::string_view::npos;
         at = meta.find("charset", at + 1)) {
        std::size_t i = at + 7;
        while (i < meta.size() && (meta[i] == ' ' || meta[i] == '\t' || meta[i] == '\n')) {
            ++i;
        }
        if (i >= meta.size() || meta[i] != '=') {
            continue;
        }
        ++i;
        // Skips blanks and opening quotes, so charset = "gbk" and charset='gbk' both yield gbk.
        while (i < meta.size() &&
               (meta[i] == ' ' || meta[i] == '\t' || meta[i] == '"' || meta[i] == '\'')) {
            ++i;
        }
        std::size_t end = i;
        // The label ends at a byte such as a closing quote or ";".
        while (end < meta.size() && isLabelCharacter(meta[end])) {
            ++end;
        }
        if (end > i) {
            return std::string(meta.substr(i, end - i));
        }
    }
    return {};
}

// The charset label that the first meta element with one declares, or empty.
std::string declaredLabel(std::string_view bytes) {
    // Lowering once lets "<meta", "charset" and the labels match in any letter case.
    const std::string head = lowered(bytes.substr(0, kPrescanLength));
    for (std::size_t at = head.find("<meta"); at != std::string::npos;
         at = head.find("<meta", at + 1)) {
        const std::size_t end = head.find('>', at);
        const std::string label = charsetLabel(std::string_view(head).substr(
            at, end == std::string::npos ? std::string::npos : end - at));
        if (!label.empty()) {
            return label;
        }
    }
    return {};
}

bool isOneOf(std::string_view label, std::initializer_list<std::string_view> labels) {
    for (std::string_view candidate : labels) {
        if (label == candidate) {
            return true;
        }
    }
    return false;
}

// What a browser reads a declared label as; empty for a label iconv does not know either.
std::string charsetOfLabel(const std::string& label) {
    if (label.empty()) {
        return {};
    }
    if (isOneOf(label, {"utf-8", "utf8", "unicode-1-1-utf-8", "utf-16", "utf-16le", "utf-16be",
                        "unicode", "ucs-2"})) {
        return "UTF-8";
    }
    if (isOneOf(label, {"gbk", "gb2312", "gb_2312", "gb_2312-80", "gb18030", "x-gbk", "chinese",
                        "csgb2312", "csiso58gb231280", "iso-ir-58", "cp936", "windows-936"})) {
        return "GB18030";
    }
    if (isOneOf(label,
                {"iso-8859-1", "latin1", "l1", "ascii", "us-ascii", "windows-1252", "cp1252"})) {
        return "WINDOWS-1252";
    }
    // Any other label is upper-cased and kept only if decoding an empty text in it succeeds, which
    // happens when iconv knows the name; otherwise it becomes empty.
    std::string upper = label;
    for (char& c : upper) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return decodeToUtf8("", upper) ? upper : std::string();
}

} // namespace

std::string pageCharset(std::string_view bytes) {
    if (const ByteOrderMark* mark = byteOrderMark(bytes)) {
        return mark->charset;
    }
    if (std::string declared = charsetOfLabel(declaredLabel(bytes)); !declared.empty()) {
        return declared;
    }
    // This test covers the whole input, not just the first 1024 bytes; an empty input counts as
    // valid UTF-8.
    return isValidUtf8(bytes) ? "UTF-8" : "GB18030";
}

std::string pageAsUtf8(std::string_view bytes) {
    const std::string charset = pageCharset(bytes);
    if (const ByteOrderMark* mark = byteOrderMark(bytes)) {
        bytes.remove_prefix(mark->bytes.size());
    }
    if (charset == "UTF-8") {
        return std::string(bytes);
    }
    // If iconv rejects the charset, value_or returns the bytes after the mark unchanged.
    return decodeToUtf8(bytes, charset).value_or(std::string(bytes));
}

} // namespace tastoria
