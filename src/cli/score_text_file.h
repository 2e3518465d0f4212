#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tastoria::cli {

// A score text as the engine reads it (GBK) from the bytes of a text file, which may have been
// saved as GBK or as UTF-8: a text that starts with the UTF-8 byte-order mark, or that is
// well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF) and has more bytes
// of Chinese characters read as UTF-8 than read as GBK, is taken as UTF-8 and converted (the mark
// dropped; characters GBK cannot hold become "?"). Anything else (plain ASCII, GBK) is used as it
// stands.
std::string scoreTextAsGbk(std::string_view bytes);

// The score text of the file at path (see scoreTextAsGbk); nothing when it cannot be read.
std::optional<std::string> readScoreText(const std::string& path);

} // namespace tastoria::cli
