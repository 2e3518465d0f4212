#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// Cuts text at every occurrence of separator, matched only at GBK character boundaries (the
// second byte of a two-byte character never starts a separator). An empty piece before a
// separator counts; an empty remainder after the last separator is dropped; an empty text gives
// no pieces. "117." gives {"117"}, "112.82" {"112", "82"}, "" {}, ".a" {"", "a"}.
std::vector<std::string> splitText(std::string_view text, std::string_view separator);

// The same pieces as views into text, which must outlive them.
std::vector<std::string_view> splitTextViews(std::string_view text, std::string_view separator);

// The pieces joined with separator between them: splitText's inverse for pieces that hold no
// separator and a last piece that is not empty.
std::string joinText(const std::vector<std::string>& pieces, std::string_view separator);

} // namespace tastoria
