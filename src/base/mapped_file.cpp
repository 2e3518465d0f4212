/*
 * Maps a regular file read-only with mmap and owns the mapping. open builds the object. A move
 * hands over the pointer and size and leaves the source empty. release unmaps at most once; the
 * destructor calls it, and a move assignment calls it before taking the other's mapping.
 */
#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tastoria {

std::optional<MappedFile> MappedFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::optional<MappedFile> mapped;
    // A failed fstat and anything that is not a regular file (a folder, device or pipe) give
    // nothing.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // mmap rejects a zero length, so an empty file is kept as a null pointer with size 0,
        // which bytes() turns into an empty view.
        if (size == 0) {
            mapped = MappedFile(nullptr, 0);
        } else if (void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                   data != MAP_FAILED) {
            // MAP_POPULATE asks for the pages to be read in when the mapping is made rather than
            // on first access.
            mapped = MappedFile(data, size);
        }
    }
    // The mapping keeps the file itself; the descriptor is no longer needed.
    ::close(fd);
    return mapped;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without the self-check, release would unmap the very mapping that the object then keeps.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

void MappedFile::release() {
    if (m_data != nullptr) {
        ::munmap(m_data, m_size);
        // Clearing the fields lets a later release (from the destructor or another move
        // assignment) do nothing instead of unmapping again.
        m_data = nullptr;
        m_size = 0;
    }
}

} // namespace tastoria
