#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tastoria::bench {

// A private folder of its own under the system's temporary folder for one benchmark's files
// (settings, key maps, score files); removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tastoria-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, or "." (and nothing is removed) when none could be made.
    std::string path() const { return m_path.empty() ? std::string(".") : m_path; }

private:
    std::string m_path;
};

} // namespace tastoria::bench
