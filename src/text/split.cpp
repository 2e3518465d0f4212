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
    std::size_t start = 0;
    while (true) {
        std::size_t hit = findAtBoundary(text, separator, start);
        if (hit == std::string_view::npos) {
            if (start < text.size()) {
                pieces.emplace_back(text.substr(start));
            }
            return pieces;
        }
        pieces.emplace_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
}

} // namespace tastoria
