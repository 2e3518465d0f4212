#pragma once

#include "base/unique_fd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// The program folder that an update writes into, opened once. Every path below it is reached
// component by component from the folder's own descriptor with O_NOFOLLOW, so a symbolic link
// inside it (a user's own, or one left there by anything) is never followed: an update written
// through one could reach any file the user may write. The folder's own path may hold links.
class ProgramFolder {
public:
    // A folder below the program folder, or why it could not be opened.
    struct Folder {
        UniqueFd fd;
        // 0 when opened; ELOOP when a symbolic link stands where a folder of the path must be,
        // ENOTDIR when something else that is no folder does; any other errno as it came.
        int error = 0;
    };

    // The folder at path, made (with its parents) when missing; nothing when it cannot be
    // opened, errno then says why.
    static std::optional<ProgramFolder> open(const std::string& path);

    int fd() const { return m_fd.get(); }
    const std::string& path() const { return m_path; }

    // The folder at relative, components joined by "/" ("" is the program folder itself; no
    // component is empty, "." or ".."). With make, missing folders are made (mode 0755) and
    // each one made is appended to made as its relative path, parents first.
    Folder folder(std::string_view relative, bool make,
                  std::vector<std::string>* made = nullptr) const;

private:
    ProgramFolder(UniqueFd fd, std::string path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    UniqueFd m_fd;
    std::string m_path;
};

// The folder part of a relative path ("a/b/c" gives "a/b", "c" gives "") and its last
// component ("c").
std::string_view parentPart(std::string_view relative);
std::string_view namePart(std::string_view relative);

} // namespace tastoria
