#include "cli/score_text_file.h"

#include "text/file_bytes.h"
#include "text/gbk.h"

namespace tastoria::cli {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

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
