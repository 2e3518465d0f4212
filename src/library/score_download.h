#pragma once

#include "library/server_file_name.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A score the score server sent, checked and stored in the score folder.
//
// The server's bytes count up to their first zero byte and must decipher to a score file whose
// checksum matches. A file without a category part gets the category of its list row appended
// (and is enciphered again, so it no longer has the server's bytes). It is stored as the row's
// name + ".vkb", or, when that file exists, as name + "1", name + "2" … + ".vkb", through the safe
// whole-file writer.
//
// Names come from the server, so they are untrusted: a score is stored only under a name that is
// one plain file name inside the score folder (see isStorableServerName), and nothing is ever
// written outside that folder.
namespace tastoria {

// The longest file name (bytes of its UTF-8 form) the file systems of this platform take.
inline constexpr std::size_t kLongestFileName = 255;

struct StoredDownload {
    std::string name; // the name stored under (GBK): the row's, or a numbered one
    std::string file; // the file written (file-system path)
};

// Whether a score name from the server may name a file of the score folder: not empty, not "."
// or "..", no "/", "\" or control character (bytes of two-byte characters are not characters of
// their own), GBK that converts to a file name and back unchanged, and short enough that
// name + ".vkb" fits in a file name.
bool isStorableServerName(std::string_view name);

// Whether an author or a category from the server may be taken into a download's URL: the rules
// of a name except that it may be empty (the server publishes scores without an author) and has
// no length limit.
bool isUsableServerNamePart(std::string_view part);

// Whether the row's name, author and category are all usable, so that it may be downloaded.
bool hasStorableParts(const ServerFileName& row);

// Stores what the server sent for the row with these parts in folder (made when missing).
// Nothing when the bytes are not a matching score, a part is not usable, no free name fits, the
// write fails, or quitting is set while a free name is being looked for.
std::optional<StoredDownload> storeDownloadedScore(std::string_view bytes,
                                                   const ServerFileName& row,
                                                   const std::string& folder,
                                                   const std::atomic<bool>& quitting);

} // namespace tastoria
