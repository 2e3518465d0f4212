/*
 * Opens a program folder once by path, then reaches each folder below it one component at a time
 * with openat relative to the previous descriptor. Each step uses O_NOFOLLOW, and missing folders
 * can be made along the way. folder() walks the relative path and passes each component to
 * openBeneath, which opens the component, makes it, or tells a link apart from another blocker.
 * parentPart and namePart split a path so that callers can open the parent through folder() and
 * handle the last name themselves.
 */
#include "updater/program_folder.h"

#include "base/paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tastoria {
namespace {

constexpr mode_t kFolderMode = 0755;

// The folder name inside parent, never through a link; with make, made when missing.
ProgramFolder::Folder openBeneath(int parent, const std::string& name, bool make, bool& madeIt) {
    // Cleared up front so that every return, errors included, reports whether this call made the
    // folder.
    madeIt = false;
    // Two tries cover open, make, then open again. A folder made by someone else between the
    // failed open and mkdirat also gets its second open this way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            return {UniqueFd(fd), 0};
        }
        const int error = errno;
        if (error == ENOENT && make && !madeIt) {
            if (::mkdirat(parent, name.c_str(), kFolderMode) == 0) {
                madeIt = true;
                continue;
            }
            if (errno != EEXIST) {
                return {UniqueFd(), errno};
            }
            continue; // made meanwhile by someone else: open what is there
        }
        // Which of the two stands in the way, told apart without following it.
        struct stat st {};
        // When the name exists after all, a link is reported as ELOOP and anything else as
        // ENOTDIR. When it does not exist, the open's own errno is returned.
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            return {UniqueFd(), S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR};
        }
        return {UniqueFd(), error};
    }
    return {UniqueFd(), ENOENT};
}

} // namespace

std::optional<ProgramFolder> ProgramFolder::open(const std::string& path) {
    if (!ensureDirectory(path)) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return ProgramFolder(UniqueFd(fd), path);
}

ProgramFolder::Folder ProgramFolder::folder(std::string_view relative, bool make,
                                            std::vector<std::string>* made) const {
    // Starts from a duplicate so that the returned Folder owns its descriptor. An empty relative
    // path returns just this duplicate.
    Folder current{UniqueFd(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0)), 0};
    if (!current.fd.valid()) {
        return {UniqueFd(), errno};
    }
    std::size_t start = 0;
    while (start < relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        bool madeIt = false;
        Folder next = openBeneath(current.fd.get(),
                                  std::string(relative.substr(start, end - start)), make, madeIt);
        if (next.error != 0) {
            return next;
        }
        if (madeIt && made != nullptr) {
            // Recorded as the prefix up to this component: making both folders of "a/b" appends
            // "a" and then "a/b".
            made->emplace_back(relative.substr(0, end));
        }
        current = std::move(next);
        start = end + 1;
    }
    return current;
}

std::string_view parentPart(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::string_view namePart(std::string_view relative) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so "c" comes back whole.
    return relative.substr(relative.rfind('/') + 1);
}

} // namespace tastoria
