#include "text/split.h"

#include "text/gbk.h"

namespace tastoria {

std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    // One walk over the character starts: searching afresh from the start of the text for every
    // piece would make a text with many pieces quadratic.
    std::size_t start = 0;
    std::size_t i = 0;
    while (i + separator.size() <= text.size()) {
        if (text.compare(i, separator.size(), separator) != 0) {
            i += characterLength(text, i);
            continue;
        }
        pieces.emplace_back(text.substr(start, i - start));
        start = i + separator.size();
        while (i < start) {
            i += characterLength(text, i);
        }
    }
    if (start < text.size()) {
        pieces.emplace_back(text.substr(start));
    }
    return pieces;
}

} // namespace tastoria
