/*
 * Makes a fresh folder with mkdtemp on construction and, if that succeeded, removes its whole tree
 * on destruction.
 */
#include "text/private_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tastoria {

PrivateFolder::PrivateFolder() {
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    // Falls back to /tmp when no temporary folder is found; mkdtemp rewrites the XXXXXX in place.
    std::string pattern = (failed ? std::string("/tmp") : base.string()) + "/tastoria-XXXXXX";
    if (const char* made = ::mkdtemp(pattern.data())) {
        m_path = made;
    }
}

PrivateFolder::~PrivateFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

} // namespace tastoria
