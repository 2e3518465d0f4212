/*
 * Applies a ZIP update archive held in memory over a program folder, all or nothing. minizip reads
 * the bytes through in-memory stream callbacks. Each entry is checked and mapped to a relative
 * path by safeRelativePath. Files are unpacked under numbered names into a fresh staging folder's
 * "new" and flushed to disk. Only after the whole archive has read back does Moves put the entries
 * in place, parking each replaced file in "old". On a failed move, Moves undoes every recorded
 * step and removes the folders it made. The staging folder is removed once the update is done or
 * the program folder is back as it was.
 */
#include "updater/update_archive.h"

#include "base/mapped_file.h"
#include "base/unique_fd.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "updater/program_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <minizip/unzip.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {
namespace {

struct UnzipCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

// The high byte of a ZIP entry's version-made-by field names the system that wrote it. Only for
// Unix are the upper 16 bits of external_fa read as a mode.
constexpr unsigned kMadeOnUnix = 3;
constexpr mode_t kDefaultMode = 0644;
constexpr std::size_t kBlock = 64 * 1024;

// minizip reads the archive from memory through these.
struct MemoryStream {
    std::string_view bytes;
    std::size_t position = 0;
};

voidpf openMemory(voidpf opaque, const void*, int) {
    // Each open rewinds the one stream, and the handle minizip gets back is the MemoryStream
    // itself.
    static_cast<MemoryStream*>(opaque)->position = 0;
    return opaque;
}

uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* memory = static_cast<MemoryStream*>(stream);
    // Clamped to what remains, so a read at the end returns 0. seekMemory keeps position within
    // the bytes.
    const std::size_t n = std::min<std::size_t>(size, memory->bytes.size() - memory->position);
    if (n > 0) {
        std::memcpy(buffer, memory->bytes.data() + memory->position, n);
    }
    memory->position += n;
    return static_cast<uLong>(n);
}

uLong writeMemory(voidpf, voidpf, const void*, uLong) {
    // The archive is only ever read, and any write reports 0 bytes written.
    return 0;
}

ZPOS64_T tellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->position;
}

long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = memory->bytes.size();
        break;
    default:
        return -1;
    }
    // Written as a subtraction so that base + offset cannot overflow. base is never past the end,
    // and an offset beyond it is refused: SEEK_END with offset 1 gives size - size = 0 < 1 and
    // fails.
    if (offset > memory->bytes.size() - base) {
        return -1;
    }
    memory->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int closeMemory(voidpf, voidpf) {
    return 0;
}

int memoryError(voidpf, voidpf) {
    return 0;
}

UnzipHandle openArchive(MemoryStream& memory) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = memoryError;
    functions.opaque = &memory;
    // The name only reaches openMemory, which ignores it. Every callback reads the MemoryStream
    // through opaque, so memory must outlive the returned handle.
    return UnzipHandle(unzOpen2_64("update archive", &functions));
}

struct Entry {
    std::string name; // as stored, UTF-8
    bool folder = false;
    bool link = false;
    std::optional<mode_t> mode; // the stored Unix permissions
};

std::optional<Entry> currentEntry(unzFile archive) {
    unz_file_info64 info{};
    // A first call with no buffers learns the name's length. The second call fills a string of
    // exactly that size.
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    Entry entry;
    // A name that is not UTF-8 is converted from GBK. The trailing-separator check below still
    // looks at the raw bytes.
    entry.name = isValidUtf8(name) ? name : gbkToUtf8(name);
    entry.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if ((info.version >> 8) == kMadeOnUnix) {
        const auto unixMode = static_cast<mode_t>(info.external_fa >> 16);
        entry.link = S_ISLNK(unixMode);
        entry.folder = entry.folder || S_ISDIR(unixMode);
        // Permission bits of 0 count as none. Such an entry later takes the old file's mode, or
        // 0644 in stageFile.
        if ((unixMode & 0777) != 0) {
            entry.mode = unixMode & 0777;
        }
    }
    return entry;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried, and a short write continues from where it stopped.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets ENOSPC, so errno is always set when this returns false.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class Copy { Done, Damaged, WriteFailed };

// Copies the current entry's data into fd; a damaged entry (its checksum included) or a failed
// write (errno set) are told apart.
Copy copyEntryData(unzFile archive, int fd) {
    // An entry that cannot be opened counts as damage, not as a write failure.
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return Copy::Damaged;
    }
    std::string buffer(kBlock, '\0');
    Copy copy = Copy::Done;
    for (;;) {
        const int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(kBlock));
        if (n == 0) {
            break;
        }
        if (n < 0) {
            copy = Copy::Damaged;
            break;
        }
        if (!writeAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
            copy = Copy::WriteFailed;
            break;
        }
    }
    // Reports a checksum mismatch once the whole entry has been read.
    const int errorNow = errno;
    // A close error only downgrades a copy that otherwise succeeded, so a WriteFailed stays
    // WriteFailed.
    if (unzCloseCurrentFile(archive) != UNZ_OK && copy == Copy::Done) {
        copy = Copy::Damaged;
    }
    errno = errorNow;
    return copy;
}

// The staging folder inside the program folder: "new/" holds the unpacked files, "old/" the
// files they replace, each under the number of its entry.
struct Staging {
    std::string name;
    UniqueFd root;
    // Descriptors of "new" and "old". They stay invalid when making or opening either fails, which
    // the caller checks.
    UniqueFd fresh;
    UniqueFd old;
};

std::optional<Staging> makeStaging(const ProgramFolder& program) {
    std::random_device random;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Each name is the prefix plus 8 characters drawn from 36. A name already taken is retried, up
    // to 100 times; any other mkdirat error gives up with its errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Staging staging;
        staging.name = std::string(UpdateArchive::kStagingPrefix);
        for (int i = 0; i < 8; ++i) {
            staging.name += kLetters[random() % (sizeof kLetters - 1)];
        }
        if (::mkdirat(program.fd(), staging.name.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        staging.root.reset(::openat(program.fd(), staging.name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // If the root cannot be opened or "new" or "old" cannot be made, the staging is still
        // returned with those descriptors invalid, so that the caller can remove what was made.
        if (staging.root.valid() && ::mkdirat(staging.root.get(), "new", 0700) == 0 &&
            ::mkdirat(staging.root.get(), "old", 0700) == 0) {
            staging.fresh.reset(::openat(staging.root.get(), "new",
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            staging.old.reset(::openat(staging.root.get(), "old",
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        return staging;
    }
    errno = EEXIST;
    return std::nullopt;
}

// Removes every entry of a flat folder (the staging folder's "new" and "old" hold no folders).
bool emptyFolder(int folder) {
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    bool emptied = true;
    std::vector<std::string> names;
    // Names are gathered before any unlink so that the listing being read is not changed under
    // readdir.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        // Every name is tried even after a failure, and the result is false if any unlink failed.
        emptied = ::unlinkat(folder, name.c_str(), 0) == 0 && emptied;
    }
    return emptied;
}

void removeStaging(const ProgramFolder& program, Staging& staging) {
    // Contents first, then the emptied "new" and "old", then the staging folder itself. rmdir of a
    // folder still holding entries fails and leaves it, and no error is reported.
    if (staging.fresh.valid()) {
        emptyFolder(staging.fresh.get());
    }
    if (staging.old.valid()) {
        emptyFolder(staging.old.get());
    }
    if (staging.root.valid()) {
        ::unlinkat(staging.root.get(), "new", AT_REMOVEDIR);
        ::unlinkat(staging.root.get(), "old", AT_REMOVEDIR);
    }
    ::unlinkat(program.fd(), staging.name.c_str(), AT_REMOVEDIR);
}

// An entry to be put in place: a folder, or a file unpacked into the staging folder.
struct Planned {
    std::string name; // as stored, for the report
    std::string path; // relative to the program folder
    bool folder = false;
    // True when the archive gave permissions, so that apply does not copy the old file's mode over
    // them.
    bool storedMode = false;
    // Its index in the plan as decimal text ("0", "1", …). Folders use up a number too but are
    // never staged, so names in "new" and "old" never collide.
    std::string staged; // the file's name in the staging folder's "new" and "old"
};

UnpackFailure failureOf(int error) {
    // ELOOP and ENOTDIR come from ProgramFolder's walk; EISDIR comes from apply finding a folder
    // where a file goes.
    switch (error) {
    case ELOOP:
        return UnpackFailure::LinkInTheWay;
    case ENOTDIR:
    case EISDIR:
        return UnpackFailure::PathBlocked;
    default:
        return UnpackFailure::CannotMove;
    }
}

// The moves into the program folder, each recorded so that all of them can be undone.
class Moves {
public:
    Moves(const ProgramFolder& program, const Staging& staging)
        : m_program(program), m_staging(staging) {}

    // Puts one planned entry in place; errno-like code on failure, 0 on success.
    int apply(const Planned& entry) {
        if (entry.folder) {
            // A folder entry only makes its path. The folders made are recorded for undo, but no
            // Step is pushed because nothing moves.
            return m_program.folder(entry.path, true, &m_madeFolders).error;
        }
        const std::string parentPath(parentPart(entry.path));
        const std::string name(namePart(entry.path));
        ProgramFolder::Folder parent = m_program.folder(parentPath, true, &m_madeFolders);
        if (parent.error != 0) {
            return parent.error;
        }
        Step step{entry.path, entry.staged, false, false};
        struct stat old {};
        // AT_SYMLINK_NOFOLLOW means a link where the file goes is itself moved aside into "old",
        // never followed.
        if (::fstatat(parent.fd.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(old.st_mode)) {
                return EISDIR;
            }
            // Without stored permissions, the staged file takes the old regular file's mode plus
            // owner write: an old 0555 program is staged as 0755.
            if (!entry.storedMode && S_ISREG(old.st_mode) &&
                ::fchmodat(m_staging.fresh.get(), entry.staged.c_str(),
                           (old.st_mode & 0777) | S_IWUSR, 0) != 0) {
                return errno;
            }
            // The old file is moved aside before the new one goes in, so the rename never
            // overwrites it and undo can move it back.
            if (::renameat(parent.fd.get(), name.c_str(), m_staging.old.get(),
                           entry.staged.c_str()) != 0) {
                return errno;
            }
            step.keptOld = true;
        } else if (errno != ENOENT) {
            return errno;
        }
        const int moved = ::renameat(m_staging.fresh.get(), entry.staged.c_str(), parent.fd.get(),
                                     name.c_str()) == 0
                              ? 0
                              : errno;
        step.placed = moved == 0;
        // The step is recorded even when the final rename failed, so that undo still puts the old
        // file back.
        m_steps.push_back(std::move(step));
        // Only the parents of files are remembered for sync; the program folder itself is always
        // flushed.
        m_touchedFolders.insert(parentPath);
        return moved;
    }

    // Flushes the folders that changed to disk.
    void sync() const {
        for (const std::string& path : m_touchedFolders) {
            // A folder that can no longer be opened is skipped, and fsync results are not checked.
            if (ProgramFolder::Folder folder = m_program.folder(path, false); folder.error == 0) {
                ::fsync(folder.fd.get());
            }
        }
        ::fsync(m_program.fd());
    }

    // Undoes every move, last first, and removes the folders made; false when some old file
    // could not be put back (it then stays in the staging folder's "old").
    bool undo() {
        bool restored = true;
        // Last first, so when a path appears twice in the plan, the file parked by its first move
        // is put back last.
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
            // Every step is tried, and one failure does not stop the rest.
            restored = undoStep(*step) && restored;
        }
        // Folders were recorded parents first, so reverse order removes the deepest first.
        // AT_REMOVEDIR fails on a folder still holding files and leaves it.
        for (auto path = m_madeFolders.rbegin(); path != m_madeFolders.rend(); ++path) {
            if (ProgramFolder::Folder parent = m_program.folder(parentPart(*path), false);
                parent.error == 0) {
                ::unlinkat(parent.fd.get(), std::string(namePart(*path)).c_str(), AT_REMOVEDIR);
            }
        }
        return restored;
    }

private:
    struct Step {
        std::string path;
        std::string staged;
        bool keptOld; // the old file waits in the staging folder's "old"
        bool placed;  // the new file is in place
    };

    bool undoStep(const Step& step) {
        ProgramFolder::Folder parent = m_program.folder(parentPart(step.path), false);
        if (parent.error != 0) {
            // When the parent cannot be reopened nothing is done. This counts as failure only if
            // an old file waits to go back.
            return !step.keptOld;
        }
        const std::string name(namePart(step.path));
        if (step.keptOld) {
            // Renaming the old file back replaces the new one in a single step.
            return ::renameat(m_staging.old.get(), step.staged.c_str(), parent.fd.get(),
                              name.c_str()) == 0;
        }
        // A new file that replaced nothing is removed, and an unlink failure is not reported.
        if (step.placed) {
            ::unlinkat(parent.fd.get(), name.c_str(), 0);
        }
        return true;
    }

    const ProgramFolder& m_program;
    const Staging& m_staging;
    std::vector<Step> m_steps;
    std::vector<std::string> m_madeFolders;
    std::set<std::string> m_touchedFolders;
};

// Writes the current entry into the staging folder as name; syncStaged() flushes it to disk.
Copy stageFile(unzFile archive, const Entry& entry, const Staging& staging,
               const std::string& name) {
    // O_EXCL and O_NOFOLLOW require a new name in "new" that is no link. The file starts
    // owner-only until fchmod below.
    const int fd = ::openat(staging.fresh.get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Copy::WriteFailed;
    }
    Copy copy = copyEntryData(archive, fd);
    // Owner write is always added to the stored or default mode: a stored 0555 becomes 0755.
    if (copy == Copy::Done && ::fchmod(fd, entry.mode.value_or(kDefaultMode) | S_IWUSR) != 0) {
        copy = Copy::WriteFailed;
    }
    // Its way to the disk starts now, while the next entries are unpacked; syncStaged() waits.
    if (copy == Copy::Done) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // errno is saved across close so that a failed copy keeps its own errno. A close failure after
    // a good copy reports the close's errno instead.
    const int error = errno;
    if (::close(fd) != 0 && copy == Copy::Done) {
        copy = Copy::WriteFailed;
    } else {
        errno = error;
    }
    return copy;
}

// Flushes every staged file, then the staging folder, to disk; errno set on failure.
bool syncStaged(const Staging& staging, const std::vector<Planned>& plan) {
    for (const Planned& entry : plan) {
        if (entry.folder) {
            continue;
        }
        const int fd =
            ::openat(staging.fresh.get(), entry.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
        if (!synced) {
            return false;
        }
    }
    // The folder is flushed last, after every file in it.
    return ::fsync(staging.fresh.get()) == 0;
}

bool isStagingName(std::string_view relative) {
    // Compared against the cleaned relative path, so a leading "./" does not hide the prefix.
    // Everything below such a folder starts with it too and is skipped.
    return relative.starts_with(UpdateArchive::kStagingPrefix);
}

} // namespace

std::optional<std::string> UpdateArchive::safeRelativePath(std::string_view entryName) {
    // Rejected up front: an empty name, a leading separator, an embedded NUL, and ':' as second
    // character, as in "C:x".
    if (entryName.empty() || entryName.front() == '/' || entryName.front() == '\\' ||
        entryName.find('\0') != std::string_view::npos ||
        (entryName.size() >= 2 && entryName[1] == ':')) {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    // The <= lets a trailing separator yield one last empty part, which is dropped: ".\a//b\"
    // gives "a/b".
    while (start <= entryName.size()) {
        const std::size_t end = entryName.find_first_of("/\\", start);
        const std::string_view part =
            entryName.substr(start, end == std::string_view::npos ? entryName.npos : end - start);
        // A ".." anywhere refuses the whole name rather than being resolved.
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            if (!path.empty()) {
                path += '/';
            }
            path += part;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // A name made only of separators and "." components names no file, e.g. "./".
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

UnpackReport UpdateArchive::unpack(const std::string& archivePath,
                                   const std::string& targetFolder) {
    // A missing archive gives the default report: archiveFound false, unchanged, nothing done.
    if (!fileExists(archivePath)) {
        return {};
    }
    const std::optional<MappedFile> archive = MappedFile::open(archivePath);
    if (!archive) {
        UnpackReport report;
        report.archiveFound = true;
        report.failure = UnpackFailure::DamagedArchive;
        report.error = errno;
        return report;
    }
    return unpackBytes(archive->bytes(), targetFolder);
}

UnpackReport UpdateArchive::unpackBytes(std::string_view archiveBytes,
                                        const std::string& targetFolder) {
    UnpackReport report;
    report.archiveFound = true;
    // Sets report and returns a copy of it. The move loop below calls it only to set report, then
    // changes report further.
    auto fail = [&report](UnpackFailure failure, std::string entry, int error) {
        report.failure = failure;
        report.failedEntry = std::move(entry);
        report.error = error;
        return report;
    };
    MemoryStream memory{archiveBytes, 0};
    // archive is declared after memory, so it is destroyed first, while the callbacks can still
    // reach memory.
    UnzipHandle archive(openArchive(memory));
    if (!archive) {
        return fail(UnpackFailure::DamagedArchive, {}, 0);
    }
    // Opened after the archive, so input that is not a ZIP archive fails as damaged without making
    // the target folder.
    const std::optional<ProgramFolder> program = ProgramFolder::open(targetFolder);
    if (!program) {
        return fail(UnpackFailure::CannotStage, {}, errno);
    }
    std::optional<Staging> staging = makeStaging(*program);
    // A missing "new" or "old" descriptor means staging failed. errno is taken before
    // removeStaging can change it.
    if (!staging || !staging->fresh.valid() || !staging->old.valid()) {
        const int error = errno;
        if (staging) {
            removeStaging(*program, *staging);
        }
        return fail(UnpackFailure::CannotStage, {}, error);
    }

    // Everything is unpacked and on disk before the first file is moved.
    unzFile zip = archive.get();
    std::vector<Planned> plan;
    int step = unzGoToFirstFile(zip);
    // The loop ends on UNZ_END_OF_LIST_OF_FILE or on any error from unzGoToNextFile; the two are
    // told apart below.
    for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
        std::optional<Entry> entry = currentEntry(zip);
        if (!entry) {
            removeStaging(*program, *staging);
            return fail(UnpackFailure::DamagedArchive, {}, 0);
        }
        std::optional<std::string> relative = safeRelativePath(entry->name);
        // Skipped entries leave nothing in the staging folder and do not make the update fail.
        if (!relative || entry->link || isStagingName(*relative)) {
            report.skipped.push_back(entry->name);
            continue;
        }
        // The staged name is taken before this entry is pushed, so it equals the entry's index in
        // plan.
        Planned planned{entry->name, std::move(*relative), entry->folder, entry->mode.has_value(),
                        std::to_string(plan.size())};
        if (!entry->folder) {
            const Copy copy = stageFile(zip, *entry, *staging, planned.staged);
            if (copy != Copy::Done) {
                const int error = errno;
                removeStaging(*program, *staging);
                return fail(copy == Copy::Damaged ? UnpackFailure::DamagedArchive
                                                  : UnpackFailure::CannotStage,
                            entry->name, copy == Copy::Damaged ? 0 : error);
            }
        }
        plan.push_back(std::move(planned));
    }
    // Anything but the end of the list is a damaged archive.
    if (step != UNZ_END_OF_LIST_OF_FILE || !syncStaged(*staging, plan)) {
        // When the step is bad, the || short-circuits and syncStaged never runs, so the failure is
        // reported as damage with error 0.
        const bool damaged = step != UNZ_END_OF_LIST_OF_FILE;
        const int error = errno;
        removeStaging(*program, *staging);
        return fail(damaged ? UnpackFailure::DamagedArchive : UnpackFailure::CannotStage, {},
                    damaged ? 0 : error);
    }

    // From here on the program folder changes. Each failure must either leave it as it was or name
    // keptFolder.
    Moves moves(*program, *staging);
    for (const Planned& entry : plan) {
        if (const int error = moves.apply(entry); error != 0) {
            fail(failureOf(error), entry.name, error);
            // Only a full undo lets the staging folder go. Otherwise it stays, because emptying
            // "old" would delete the old files not put back.
            if (moves.undo()) {
                moves.sync();
                removeStaging(*program, *staging);
            } else {
                report.unchanged = false;
                report.keptFolder = program->path() + "/" + staging->name + "/old";
            }
            // Counts are zeroed on any failed move, whether or not the undo succeeded.
            report.filesWritten = 0;
            report.foldersMade = 0;
            return report;
        }
        // Counts each successful apply. A folder entry whose folder already existed still counts
        // as made.
        ++(entry.folder ? report.foldersMade : report.filesWritten);
    }
    // Flushed before the staging folder goes, so the renames are on disk before the parked old
    // files are deleted.
    moves.sync();
    removeStaging(*program, *staging);
    report.complete = true;
    return report;
}

} // namespace tastoria
