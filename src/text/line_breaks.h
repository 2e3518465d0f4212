#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// A text file's text as the score box holds it: every line break (CR LF, a lone LF or a lone
// CR) written CR LF. GBK is safe here: neither byte occurs inside a two-byte character.
std::string withScoreLineBreaks(std::string_view text);

} // namespace tastoria
