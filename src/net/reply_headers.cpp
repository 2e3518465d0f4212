#include "net/reply_headers.h"

namespace tastoria {

void ReplyHeaderBlock::addLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        m_text.clear();
    }
    if (m_text.size() + line.size() <= kSizeLimit) {
        m_text += line;
    }
}

} // namespace tastoria
