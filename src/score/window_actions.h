#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tastoria {

// What a NotationScan does with each window of score text: the player sounds keys and runs
// control words, the note-code form writes codes. Called on the scanning thread only.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // Interprets window (never empty; GBK bytes starting at the scan position). Returns nothing
    // when the window is not recognised; otherwise how many bytes the scan position moves
    // forward, at most the window's length minus one, so the scan rests on the token's last
    // byte (usually the window's character count minus one).
    virtual std::optional<std::size_t> interpret(std::string_view window) = 0;
};

} // namespace tastoria
