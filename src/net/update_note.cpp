/*
 * Writes and takes the note the updater leaves for the program. Both functions use the same
 * format: "1" or "0", then CR LF, then the message.
 */
#include "net/update_note.h"

#include "base/paths.h"
#include "text/file_bytes.h"

#include <cstdio>

namespace tastoria {
namespace {

// A note is a line and a message; anything larger is not one.
constexpr std::size_t kNoteLimit = 64 * 1024;

std::string notePath(const std::string& dataFolder) {
    return dataFolder + "/Update/result.txt";
}

} // namespace

bool UpdateNote::write(const std::string& dataFolder) const {
    // The folder is made first; if that fails, nothing is written.
    return ensureDirectory(dataFolder + "/Update") &&
           writeFileAtomically(notePath(dataFolder),
                               std::string(updated ? "1" : "0") + "\r\n" + message);
}

std::optional<UpdateNote> UpdateNote::take(const std::string& dataFolder) {
    const std::string path = notePath(dataFolder);
    std::optional<std::string> text = readFileBytes(path);
    if (!text) {
        return std::nullopt;
    }
    // The file is removed as soon as it is read, even when it then proves oversized or malformed,
    // so a bad note is not read again.
    std::remove(path.c_str());
    // "1\r\nDone" gives updated true with message "Done"; text starting "yes" gives nothing.
    if (text->size() > kNoteLimit || !(text->starts_with("1\r\n") || text->starts_with("0\r\n"))) {
        return std::nullopt;
    }
    return UpdateNote{text->front() == '1', text->substr(3)};
}

} // namespace tastoria
