/*
 * Cuts text into pieces at a separator and puts pieces back together. splitTextViews does the
 * cutting. It hands each search to findAtBoundary, starting just past the previous separator, and
 * takes the piece between. splitText copies those views into strings of their own. joinText puts
 * the separator between neighbouring pieces.
 */
#include "text/split.h"

#include "text/gbk.h"

namespace tastoria {

std::vector<std::string_view> splitTextViews(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (text.empty()) {
        return pieces;
    }
    // With no separator to look for, the whole non-empty text comes back as its single piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    // The searches go forward through the text, each looking back no further than the last
    // piece: a text with many pieces stays linear.
    std::size_t start = 0;
    std::size_t knownStart = 0;
    for (std::size_t hit = findAtBoundary(text, separator, 0, knownStart);
         hit != std::string_view::npos; hit = findAtBoundary(text, separator, start, knownStart)) {
        pieces.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    // Only a non-empty remainder becomes a piece. For "117." the hit at 3 leaves start at 4, which
    // equals the size, so nothing follows "117". For ".a" the empty first piece comes from the
    // loop and is kept.
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
    const std::vector<std::string_view> views = splitTextViews(text, separator);
    // Each view is copied into its own string, so the result no longer refers to text.
    return {views.begin(), views.end()};
}

std::string joinText(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += pieces[i];
    }
    return text;
}

} // namespace tastoria
