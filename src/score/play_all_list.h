#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

namespace tastoria {

// The score list as play all walks it ("&Q.欣赏全部"): the rows of the library's list in their
// order, read anew at every step, since a listing or a download may change them meanwhile.
//
// Thread safety: called from the playback thread while the window goes on; an implementation
// must not wait for the GUI thread except in loadRow, and there only until stop is requested.
class PlayAllList {
public:
    virtual ~PlayAllList() = default;

    // The text of the first column of the row at index; nothing past the last row.
    virtual std::optional<std::string> firstColumn(std::size_t index) const = 0;

    // Selects the row and puts its score into the window without stopping auto-play,
    // downloading it first when it is only on the score server. Returns when that is done, or
    // at once when stop is requested. True when the row's score is now the window's; a row that
    // cannot be loaded (its download failed: its state says why) leaves the window's score as it
    // was and gives false, and play all skips it.
    virtual bool loadRow(std::size_t index, std::stop_token stop) = 0;
};

} // namespace tastoria
