/*
 * Takes an exclusive, non-blocking flock on serve.lock in the data folder, creating the file when
 * it is missing. The errno of a failed open or flock is saved at construction, so that error() can
 * explain the failure later.
 */
#include "server/stores/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tastoria::server {

FolderLock::FolderLock(const std::string& dataFolder)
    : m_folder(dataFolder),
      m_fd(::open((dataFolder + "/serve.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    // errno is read right after the call that failed; it is 0 when the lock is held.
    m_error = m_fd < 0 ? errno : (m_held ? 0 : errno);
}

FolderLock::~FolderLock() {
    // Closing the descriptor also releases the flock.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::string FolderLock::error() const {
    if (m_held) {
        return {};
    }
    // LOCK_NB makes flock fail with EWOULDBLOCK when another process holds the lock, rather than
    // wait for it.
    if (m_error == EWOULDBLOCK) {
        return "another tastoria-server already serves or migrates " + m_folder + "; stop it first";
    }
    return "cannot lock " + m_folder + ": " + std::strerror(m_error);
}

} // namespace tastoria::server
