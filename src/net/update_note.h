#pragma once

#include <optional>
#include <string>

namespace tastoria {

// What the updater tells the program it starts: whether the update was applied, and a message
// for the user saying what happened (GBK, lines joined by CR LF). The updater leaves it in the
// data directory as "Update/result.txt" (first line "1" or "0", then the message); the program
// takes it at its first activation and shows it once.
struct UpdateNote {
    bool updated = false;
    std::string message;

    // Writes the note into dataFolder's "Update" folder, replacing any earlier one; false when
    // it cannot be written.
    bool write(const std::string& dataFolder) const;
    // The note of dataFolder, removed as it is read; nothing when there is none.
    static std::optional<UpdateNote> take(const std::string& dataFolder);
};

} // namespace tastoria
