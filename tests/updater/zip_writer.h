#pragma once

// ZIP archives made for the updater's tests and figures with minizip's zip half. Header-only:
// the test programs glob *_test.cpp files.

#include <minizip/zip.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tastoria::test {

struct ZipEntry {
    std::string name;
    std::string data;
    // The Unix mode (type and permissions) stored with the entry, which then counts as made on
    // Unix; none: made elsewhere, no mode stored.
    std::optional<mode_t> unixMode;
    bool stored = false; // kept as it is rather than deflated
};

inline ZipEntry folderEntry(const std::string& name) {
    return {name, {}, S_IFDIR | 0755, false};
}

inline ZipEntry linkEntry(const std::string& name, const std::string& target) {
    return {name, target, S_IFLNK | 0777, true};
}

// Writes the entries in this order; false when the archive could not be written.
inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        uLong madeBy = 0; // MS-DOS
        if (entry.unixMode) {
            info.external_fa = static_cast<uLong>(*entry.unixMode) << 16;
            madeBy = 3 << 8; // Unix
        }
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, entry.stored ? 0 : Z_DEFLATED,
                                     entry.stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0,
                                     0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.data.data(),
                                 static_cast<unsigned>(entry.data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace tastoria::test
