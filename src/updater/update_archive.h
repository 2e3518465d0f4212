#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// What unpacking an update archive did.
struct UnpackReport {
    bool archiveFound = false;
    // Every entry was written or deliberately skipped.
    bool complete = false;
    std::size_t filesWritten = 0;
    std::size_t foldersMade = 0;
    // Entries left out because they would reach outside the target folder or are links.
    std::vector<std::string> skipped;
    // The entry at which unpacking stopped, when it stopped early.
    std::string failedEntry;
};

// An update archive: a ZIP archive (stored and deflated entries) whose entries are paths
// relative to the program directory, unpacked over it in archive order.
//
// - A folder entry makes that folder; a file entry makes the folders on its way.
// - Each file is written to a temporary file in its folder and renamed over the old one, so a
//   running program is replaced safely, a read-only file is replaced like any other, and an
//   entry that fails (a damaged entry, a full disk) leaves the old file whole.
// - The Unix permissions stored in the archive are applied (the owner may always write), so
//   replaced programs stay executable; an entry without them gets 0644, or the old file's.
// - An entry whose path is absolute or has a ".." component, and a symbolic link entry, are
//   skipped: nothing is written outside the target folder.
// - Unpacking stops at the first entry that cannot be written; entries written before it stay.
// Names are taken as UTF-8, the system's file names; a name that is not UTF-8 is read as GBK.
class UpdateArchive {
public:
    // archivePath and targetFolder are file-system paths. A missing archive unpacks nothing;
    // a missing target folder is made.
    static UnpackReport unpack(const std::string& archivePath, const std::string& targetFolder);

    // The path an entry name stands for below the target folder, its components joined by "/"
    // ("\" counts as a separator, empty and "." components are dropped); nothing for a name that
    // is absolute, names a drive, has a ".." component or names no file at all.
    static std::optional<std::string> safeRelativePath(std::string_view entryName);
};

} // namespace tastoria
