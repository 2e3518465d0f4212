// An update archive comes from a server: whatever its bytes, unpacking it writes nothing outside
// the program folder, follows no link and leaves no temporary file behind.
#include "text/private_folder.h"
#include "updater/update_archive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tastoria::PrivateFolder folder;
    check(folder.made());
    const std::string archive = folder.file("temp.zip");
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string target = folder.file("program");
    tastoria::UpdateArchive::unpack(archive, target);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        check(name == "temp.zip" || name == "program");
    }
    if (fs::exists(target)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
            check(!entry.is_symlink());
            check(entry.path().filename().string().rfind(".tastoria-update-", 0) != 0);
        }
    }
    return 0;
}
