#include "updater/update_archive.h"

#include "base/paths.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {
namespace {

struct UnzipCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

constexpr unsigned kMadeOnUnix = 3;
constexpr mode_t kDefaultMode = 0644;
constexpr std::size_t kBlock = 64 * 1024;

struct Entry {
    std::string name; // as stored, UTF-8
    bool folder = false;
    bool link = false;
    std::optional<mode_t> mode; // the stored Unix permissions
};

std::optional<Entry> currentEntry(unzFile archive) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    Entry entry;
    entry.name = isValidUtf8(name) ? name : gbkToUtf8(name);
    entry.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if ((info.version >> 8) == kMadeOnUnix) {
        const auto unixMode = static_cast<mode_t>(info.external_fa >> 16);
        entry.link = S_ISLNK(unixMode);
        entry.folder = entry.folder || S_ISDIR(unixMode);
        if ((unixMode & 0777) != 0) {
            entry.mode = unixMode & 0777;
        }
    }
    return entry;
}

std::string parentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The mode a written file gets: the stored one, else the old file's, else the default; the owner
// may always write, so the next update replaces it as well.
mode_t modeFor(const Entry& entry, const std::string& target) {
    mode_t mode = kDefaultMode;
    struct stat old {};
    if (entry.mode) {
        mode = *entry.mode;
    } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 0777;
    }
    return mode | S_IWUSR;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the current entry's data into fd; false on a damaged entry (its checksum included).
bool copyEntryData(unzFile archive, int fd) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return false;
    }
    std::string buffer(kBlock, '\0');
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(kBlock));
        if (n == 0) {
            break;
        }
        if (n < 0 || !writeAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    // Reports a checksum mismatch once the whole entry has been read.
    return unzCloseCurrentFile(archive) == UNZ_OK && ok;
}

// Writes the current entry to a temporary file beside target and renames it over target.
bool writeFileEntry(unzFile archive, const Entry& entry, const std::string& target) {
    const std::string folder = parentOf(target);
    if (!ensureDirectory(folder)) {
        return false;
    }
    std::string temp = folder + "/.tastoria-update-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = copyEntryData(archive, fd) && ::fchmod(fd, modeFor(entry, target)) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> UpdateArchive::safeRelativePath(std::string_view entryName) {
    if (entryName.empty() || entryName.front() == '/' || entryName.front() == '\\' ||
        entryName.find('\0') != std::string_view::npos ||
        (entryName.size() >= 2 && entryName[1] == ':')) {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    while (start <= entryName.size()) {
        const std::size_t end = entryName.find_first_of("/\\", start);
        const std::string_view part =
            entryName.substr(start, end == std::string_view::npos ? entryName.npos : end - start);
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
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

UnpackReport UpdateArchive::unpack(const std::string& archivePath,
                                   const std::string& targetFolder) {
    UnpackReport report;
    if (!fileExists(archivePath)) {
        return report;
    }
    report.archiveFound = true;
    UnzipHandle archive(unzOpen64(archivePath.c_str()));
    if (!archive || !ensureDirectory(targetFolder)) {
        return report;
    }
    unzFile zip = archive.get();
    int step = unzGoToFirstFile(zip);
    for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
        std::optional<Entry> entry = currentEntry(zip);
        if (!entry) {
            return report; // a damaged directory: no name to tell
        }
        std::optional<std::string> relative = safeRelativePath(entry->name);
        if (!relative || entry->link) {
            report.skipped.push_back(entry->name);
            continue;
        }
        // Built by appending: GCC 12 misreads the concatenation as an overlapping copy.
        std::string target = targetFolder;
        target += '/';
        target += *relative;
        if (entry->folder) {
            if (!ensureDirectory(target)) {
                report.failedEntry = entry->name;
                return report;
            }
            ++report.foldersMade;
        } else if (writeFileEntry(zip, *entry, target)) {
            ++report.filesWritten;
        } else {
            report.failedEntry = entry->name;
            return report;
        }
    }
    // Anything but the end of the list is a damaged archive.
    report.complete = step == UNZ_END_OF_LIST_OF_FILE;
    return report;
}

} // namespace tastoria
