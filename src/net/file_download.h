#pragma once

#include "net/curl_transfer.h"
#include "net/download_progress.h"
#include "text/file_bytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tastoria {

// One download of a URL into a file, in two steps: open() sends the request and waits for the
// reply's header on the calling thread; transfer() then receives the body, on any one thread.
// The body goes to a temporary file beside the target, which is renamed over the target only
// when the whole announced length has arrived; otherwise it is removed, and the target is left
// as it was.
class FileDownload {
public:
    enum class Opening {
        Opened,   // a successful reply with a Content-Length
        NoLength, // a successful reply without one: worth another try
        Failed,   // no reply, an error reply, or no temporary file
    };

    FileDownload(std::string target, const CookieStore& cookies, TransferStop& stop);
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    // Makes the temporary file beside the target; false when the folder cannot take it.
    bool createTemporaryFile();

    // Sends the request and waits at most timeoutSeconds for the reply's header. May be called
    // again after NoLength.
    Opening open(std::string_view url, int timeoutSeconds);

    // Receives the body, reporting after every block; true when the file is in place (then the
    // last report says percent 100).
    bool transfer(const DownloadProgress& progress);

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t writeBlock(const char* data, std::size_t size);
    void report(int percent) const;

    std::string m_target;
    std::unique_ptr<AtomicFileWriter> m_file; // the body, renamed over the target once complete
    const CookieStore& m_cookies;
    TransferStop& m_stop;
    CurlList m_headers;
    CurlEasy m_easy;
    std::unique_ptr<CurlTransfer> m_transfer;
    bool m_bodyArrived = false;
    bool m_receiving = false;
    bool m_replyComplete = false;
    std::int64_t m_length = -1;
    std::int64_t m_received = 0;
    CurlTransfer::Clock::time_point m_start;
    const DownloadProgress* m_progress = nullptr;
};

} // namespace tastoria
