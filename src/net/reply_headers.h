#pragma once

#include <string>
#include <string_view>

// The raw header block of a reply, as the client hands it to callers: the status line and every
// header line as received (each with its CR LF), then the empty line. Interim replies (100
// Continue) and redirects that were followed each start a new block, so the block kept is the
// final reply's.
namespace tastoria {

class ReplyHeaderBlock {
public:
    // Header blocks larger than this are cut here; servers never send blocks near it.
    static constexpr std::size_t kSizeLimit = 256 * 1024;

    // Adds one received line, terminator included. A line that starts with "HTTP/" is a status
    // line and begins a new block.
    void addLine(std::string_view line);

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// True when a header block's status line says success (2xx).
bool isSuccessReply(std::string_view headerBlock);

} // namespace tastoria
