#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// A file's bytes mapped read-only into memory, for large files read whole without a copy (an
// update archive is checked against its signature and unpacked from one mapping, so both see
// the same file even when its path is given another file meanwhile).
//
// The mapping stays valid while the object lives; it is movable, not copyable. A file that is
// truncated by another process while mapped makes reads past its new end fail with SIGBUS: map
// only files in folders the user's own programs write.
class MappedFile {
public:
    // The whole file at path (a file-system path), nothing when it is not a regular file or
    // cannot be opened or mapped. An empty file gives empty bytes.
    static std::optional<MappedFile> open(const std::string& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    MappedFile(void* data, std::size_t size) : m_data(data), m_size(size) {}
    void release();

    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace tastoria
