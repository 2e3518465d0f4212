#include "server/http/kept_reply_files.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tastoria::server {

KeptReplyFiles::~KeptReplyFiles() {
    for (const Kept& kept : m_kept) {
        ::close(kept.fd);
    }
}

int KeptReplyFiles::fileOf(const std::shared_ptr<const std::string>& body) {
    std::lock_guard lock(m_mutex);
    // Files of bodies no longer kept go first, so a new body at a freed address is not mistaken
    // for the old one.
    std::erase_if(m_kept, [](const Kept& kept) {
        if (!kept.body.expired()) {
            return false;
        }
        ::close(kept.fd);
        return true;
    });
    for (const Kept& kept : m_kept) {
        if (kept.body.lock() == body) {
            return kept.fd;
        }
    }
    int fd = ::memfd_create("tastoria-reply", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    for (std::size_t written = 0; written < body->size();) {
        ssize_t n = ::write(fd, body->data() + written, body->size() - written);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    m_kept.push_back({body, fd});
    return fd;
}

} // namespace tastoria::server
