#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Reply bodies that the endpoints keep and send to many clients (the list reply), each also
// held in an in-memory file, so that the HTTP layer sends it with sendfile: the kernel then hands
// the file's pages to the connection without copying them through the program first, as a
// static file server does. A file goes when its body is no longer kept.
namespace tastoria::server {

class KeptReplyFiles {
public:
    KeptReplyFiles() = default;
    ~KeptReplyFiles();
    KeptReplyFiles(const KeptReplyFiles&) = delete;
    KeptReplyFiles& operator=(const KeptReplyFiles&) = delete;

    // The descriptor of a file that holds body's bytes, made on first use; -1 when none can be
    // made. It stays open while body lives, so a caller holding body may use it. Any thread.
    int fileOf(const std::shared_ptr<const std::string>& body);

private:
    struct Kept {
        std::weak_ptr<const std::string> body;
        int fd = -1;
    };

    std::mutex m_mutex;
    std::vector<Kept> m_kept;
};

} // namespace tastoria::server
