/*
 * File reads through POSIX calls, and the write to a temporary file that is then renamed.
 * AtomicFileWriter creates the temporary file beside its target in its constructor, writeBytes
 * loops until every byte is written, and commit syncs, closes and renames. The destructor removes
 * the temporary file whenever commit was never reached. writeFileAtomically is the one-shot use of
 * the writer.
 */
#include "text/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {

std::optional<std::string> readFileBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    // Only regular files are read; a directory or a device gives nothing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // The size only sets the reservation; reading goes on until read returns 0.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    return writer.append(bytes) && writer.commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : m_target(path) {
    // A link (a settings file kept with the user's other dotfiles) stays a link: the file it
    // points to is replaced.
    struct stat existing {};
    // lstat looks at the link itself; realpath resolves the whole chain. If realpath fails, the
    // target stays path, so the rename replaces the link.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    // Same folder as the target, so the rename stays on one file system; mkstemp replaces the Xs
    // in place.
    m_temp = m_target + ".tmp-XXXXXX";
    m_fd = ::mkstemp(m_temp.data());
    // m_fd stays negative, so ok() is false and every later call does nothing.
    if (m_fd < 0) {
        return;
    }
    // mkstemp creates 0600: a file that exists keeps its permissions, a new one is an ordinary
    // user file.
    if (::stat(m_target.c_str(), &existing) == 0) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is put back at once; with umask 022 the
        // file gets 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

bool AtomicFileWriter::append(std::string_view bytes) {
    return writeBytes(bytes, std::nullopt);
}

bool AtomicFileWriter::writeAt(std::uint64_t offset, std::string_view bytes) {
    return writeBytes(bytes, static_cast<long long>(offset));
}

bool AtomicFileWriter::writeBytes(std::string_view bytes, std::optional<long long> at) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write and pwrite may take fewer bytes than asked, so the loop advances past what they took.
    while (ok() && left > 0) {
        ssize_t n =
            at ? ::pwrite(m_fd, data, left, static_cast<off_t>(*at)) : ::write(m_fd, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 counts as failure, so the loop cannot spin forever.
        if (n <= 0) {
            m_ok = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        // pwrite does not move the file offset, so the offset is advanced here.
        if (at) {
            *at += n;
        }
    }
    return ok();
}

bool AtomicFileWriter::commit() {
    if (m_fd < 0) {
        return false;
    }
    // Syncing before the rename means the renamed file already holds its contents on disk.
    bool done = m_ok && ::fsync(m_fd) == 0;
    // Closed even when fsync failed; setting m_fd to -1 keeps the destructor from closing it
    // twice.
    done = ::close(m_fd) == 0 && done;
    m_fd = -1;
    done = done && ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    // On any failure the temporary file goes, and the target keeps its old contents.
    if (!done) {
        ::unlink(m_temp.c_str());
    }
    m_ok = done;
    return done;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // Only regular files count; a directory at path gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace tastoria
