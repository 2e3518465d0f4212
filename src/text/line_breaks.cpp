/*
 * Turns every line break into CR LF in one pass and copies all other bytes as they are.
 */
#include "text/line_breaks.h"

namespace tastoria {

std::string withScoreLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // Consumes the LF of a CR LF pair so that the pair yields one CR LF, not two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace tastoria
