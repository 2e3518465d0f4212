#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and safe whole-file writes. Paths are file-system paths (UTF-8 on Linux).
namespace tastoria {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::string& path);

// Writes bytes to a temporary file in the same folder, flushes it to disk and renames it over
// path, so a crash or a full disk never leaves a half-written file. On failure the old file is
// untouched and false is returned. The folder must exist. A file that exists keeps its
// permissions; when path is a symbolic link, the file it points to is replaced.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// The same safe write for a file too large to hold in memory: bytes are appended in pieces (and
// may be overwritten in place, for a header whose sizes are known only at the end) to a
// temporary file in the same folder, which commit() flushes and renames over path. Without a
// successful commit() the temporary file is removed and path stays untouched.
class AtomicFileWriter {
public:
    // Makes the temporary file beside path (beside the file it points to, for a link); ok() is
    // false when that fails.
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything has failed; every later call then does nothing.
    bool ok() const { return m_fd >= 0 && m_ok; }
    bool append(std::string_view bytes);
    // Overwrites bytes at offset (within what has been appended).
    bool writeAt(std::uint64_t offset, std::string_view bytes);
    // Flushes to disk and renames over the target; false (and nothing replaced) on failure.
    bool commit();

private:
    // Appends bytes, or writes them at offset at when given.
    bool writeBytes(std::string_view bytes, std::optional<long long> at);

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_ok = true;
};

bool fileExists(const std::string& path);

} // namespace tastoria
