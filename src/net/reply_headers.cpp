/*
 * Keeps the last reply's header lines, cut at a size limit, and reads its status.
 */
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

bool isSuccessReply(std::string_view headerBlock) {
    const std::size_t blank = headerBlock.find(' ');
    // "HTTP/1.1 204 No Content" passes on its '2'; only that first digit of the code is read.
    return headerBlock.starts_with("HTTP/") && blank != std::string_view::npos &&
           headerBlock.size() > blank + 1 && headerBlock[blank + 1] == '2';
}

} // namespace tastoria
