#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// Why an update archive was not applied.
enum class UnpackFailure {
    None,
    DamagedArchive, // not a ZIP archive, or an entry that does not read back whole
    CannotStage,    // the staging folder or a file in it could not be written (full disk, rights)
    LinkInTheWay,   // a symbolic link stands where a folder of an entry's path must be
    PathBlocked,    // a file stands where a folder must be, or a folder where a file goes
    CannotMove,     // a file could not be moved into place
};

// What unpacking an update archive did.
struct UnpackReport {
    bool archiveFound = false;
    // Every entry is in place (or was deliberately skipped).
    bool complete = false;
    UnpackFailure failure = UnpackFailure::None;
    // The entry at which it failed, as stored; its errno (0 when none).
    std::string failedEntry;
    int error = 0;
    // Not complete, but the program folder is as it was: the failure came before the first move,
    // or every move was undone.
    bool unchanged = true;
    // Not complete and not unchanged: some old file could not be put back; the old files that
    // were not are kept in this folder.
    std::string keptFolder;
    std::size_t filesWritten = 0;
    std::size_t foldersMade = 0;
    // Entries left out: paths reaching outside the target folder, links, and the staging names.
    std::vector<std::string> skipped;
};

// An update archive: a ZIP archive (stored and deflated entries) whose entries are paths
// relative to the program folder, applied over it all or nothing.
//
// - Every file is first unpacked into a staging folder inside the program folder (so every later
//   rename stays on one file system and nothing is written where the program may not write),
//   flushed to disk, and only once the whole archive has read back whole are the files moved
//   into place, in archive order. The file each one replaces is moved aside into the staging
//   folder until every move has succeeded; on any failure every moved file is put back, the
//   folders made are removed again, and the program folder is as before.
// - A folder entry makes that folder; a file entry makes the folders on its way. A running
//   program is replaced like any file; a read-only file too.
// - The Unix permissions stored in the archive are applied (the owner may always write), so
//   replaced programs stay executable; an entry without them gets the old file's, else 0644.
// - No symbolic link inside the program folder is followed (see ProgramFolder): a link where a
//   folder of an entry's path must be fails the update; a link where a file goes is replaced
//   like a file, never written through.
// - An entry whose path is absolute or has a ".." component, a symbolic link entry, and an entry
//   under a name that starts with ".tastoria-update-" (the staging folder's) are skipped.
// Names are taken as UTF-8, the system's file names; a name that is not UTF-8 is read as GBK.
class UpdateArchive {
public:
    static constexpr std::string_view kStagingPrefix = ".tastoria-update-";

    // The archive's bytes applied over targetFolder (a file-system path, made when missing).
    static UnpackReport unpackBytes(std::string_view archive, const std::string& targetFolder);
    // The same for the archive file at archivePath; a missing archive changes nothing.
    static UnpackReport unpack(const std::string& archivePath, const std::string& targetFolder);

    // The path an entry name stands for below the target folder, its components joined by "/"
    // ("\" counts as a separator, empty and "." components are dropped); nothing for a name that
    // is absolute, names a drive, has a ".." component or names no file at all.
    static std::optional<std::string> safeRelativePath(std::string_view entryName);
};

} // namespace tastoria
