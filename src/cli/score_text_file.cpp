#include "cli/score_text_file.h"

#include "text/file_bytes.h"
#include "text/gbk.h"

namespace tastoria::cli {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Length of the UTF-8 sequence at pos, 0 when it is not a well-formed one.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    unsigned char lead = byte(pos);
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

char32_t utf8CodePoint(std::string_view bytes, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(bytes[pos + i]) & 0xFF;
    };
    if (length == 1) {
        return byte(0);
    }
    char32_t value = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (byte(i) & 0x3F);
    }
    return value;
}

// Chinese characters, their punctuation and full-width forms: what a score's words are made of.
bool isChineseCodePoint(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Bytes of the text that read as Chinese when it is taken as UTF-8; nothing when it is not
// well-formed UTF-8.
std::optional<std::size_t> chineseBytesAsUtf8(std::string_view bytes) {
    std::size_t chinese = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t length = utf8SequenceLength(bytes, pos);
        if (length == 0) {
            return std::nullopt;
        }
        if (isChineseCodePoint(utf8CodePoint(bytes, pos, length))) {
            chinese += length;
        }
        pos += length;
    }
    return chinese;
}

// Bytes of the text that read as Chinese when it is taken as GBK: characters of the common
// (GB 2312) rows of symbols and of Chinese characters.
std::size_t chineseBytesAsGbk(std::string_view bytes) {
    std::size_t chinese = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += characterLength(bytes, pos)) {
        if (characterLength(bytes, pos) != 2) {
            continue;
        }
        auto lead = static_cast<unsigned char>(bytes[pos]);
        auto trail = static_cast<unsigned char>(bytes[pos + 1]);
        bool commonRow = (lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7);
        if (commonRow && trail >= 0xA1 && trail <= 0xFE) {
            chinese += 2;
        }
    }
    return chinese;
}

} // namespace

std::string scoreTextAsGbk(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        return utf8ToGbk(bytes.substr(kUtf8ByteOrderMark.size()));
    }
    // Short GBK texts can be well-formed UTF-8 by chance ("删" is C9 BE, which UTF-8 reads as a
    // Latin letter), so a text counts as UTF-8 only when more of it reads as Chinese that way.
    std::optional<std::size_t> asUtf8 = chineseBytesAsUtf8(bytes);
    if (asUtf8 && *asUtf8 > chineseBytesAsGbk(bytes)) {
        return utf8ToGbk(bytes);
    }
    return std::string(bytes);
}

std::optional<std::string> readScoreText(const std::string& path) {
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return scoreTextAsGbk(*bytes);
}

} // namespace tastoria::cli
