/*
 * The lock file's path is fixed at construction. acquire opens the file once, lazily, then retries
 * a non-blocking flock every 5 ms until the deadline; the destructor's close drops the lock.
 */
#include "app/named_lock.h"

#include "app/runtime_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tastoria {

NamedLock::NamedLock(const std::string& name, const std::string& folder)
    : m_path((folder.empty() ? privateRuntimeFolder() : folder) + "/" + runtimeFileBase(name) +
             ".lock") {}

NamedLock::~NamedLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
    }
}

bool NamedLock::acquire(std::chrono::milliseconds wait) {
    if (m_held) {
        return true;
    }
    if (m_fd < 0) {
        // A failed open counts as held and m_fd stays -1, so later calls return true through
        // m_held without retrying.
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_held = true;
            return true;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_held = true;
    return true;
}

} // namespace tastoria
