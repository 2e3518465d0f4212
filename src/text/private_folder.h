#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// A folder of our own under the system's temporary folder (mode 0700, a fresh name), removed with
// everything in it when the object goes. For files a run needs and nobody keeps: the key-map
// files of a command-line trace, a benchmark's settings and scores.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Whether the folder could be made; when not, path() is empty and nothing is removed.
    bool made() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    // The path of a file in the folder.
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

} // namespace tastoria
