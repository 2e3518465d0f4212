/*
 * Downloads one URL into an AtomicFileWriter in two phases that share one easy handle and one
 * CurlTransfer. open() runs the transfer until onBody sees the first body block and pauses it, so
 * status and Content-Length are known before any body is stored. transfer() then sets m_receiving,
 * resumes, and streams each block through writeBlock into the file, committing it only at the
 * announced length. createTemporaryFile must succeed before transfer(), which appends to m_file.
 */
#include "net/file_download.h"

#include "net/request_headers.h"
#include "net/url_parts.h"

#include <cmath>

namespace tastoria {
namespace {

// Only a 2xx status counts; a failed getinfo leaves 0.
bool isSuccess(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

// Stalled bodies end the transfer instead of holding the worker for ever.
constexpr long kStallSeconds = 90;

} // namespace

FileDownload::FileDownload(std::string target, const CookieStore& cookies, TransferStop& stop)
    : m_target(std::move(target)), m_cookies(cookies), m_stop(stop) {}

FileDownload::~FileDownload() {
    m_transfer.reset(); // no block arrives while the unfinished file is removed
}

bool FileDownload::createTemporaryFile() {
    m_file = std::make_unique<AtomicFileWriter>(m_target);
    return m_file->ok();
}

FileDownload::Opening FileDownload::open(std::string_view url, int timeoutSeconds) {
    // The old transfer goes first, taking the easy handle out of its multi before m_easy is
    // replaced on a retry.
    m_transfer.reset();
    m_bodyArrived = false;
    m_replyComplete = false;
    m_easy = newCurlRequest(wireUrl(url), m_cookies);
    m_headers = curlHeaderList(headerLines(kDownloadHeaders));
    if (!m_easy || !m_headers) {
        return Opening::Failed;
    }
    CURL* e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headers.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &FileDownload::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // Under 1 byte per second for kStallSeconds makes libcurl abort, which matters because
    // transfer() runs with no deadline.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    m_transfer = std::make_unique<CurlTransfer>(e, m_stop);

    // The first body block is held back (the write callback pauses the transfer), so the
    // reply's header is complete when run() returns and the body waits for transfer().
    const auto deadline = CurlTransfer::Clock::now() + std::chrono::seconds(timeoutSeconds);
    const TransferEnd end = m_transfer->run(deadline, [this] { return m_bodyArrived; });
    // Held means the first block arrived and is paused; Finished means the reply ended before any
    // pause, as with an empty body, so transfer() must not resume it.
    if (end != TransferEnd::Held && end != TransferEnd::Finished) {
        return Opening::Failed;
    }
    m_replyComplete = end == TransferEnd::Finished;
    if (!isSuccess(e)) {
        return Opening::Failed;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The caller may retry; the easy handle stays until the next open() replaces it.
    if (length < 0) {
        m_transfer.reset();
        return Opening::NoLength;
    }
    m_length = length;
    return Opening::Opened;
}

// The speed clock restarts here, so time spent in open() is not counted; progress must outlive
// this call.
bool FileDownload::transfer(const DownloadProgress& progress) {
    m_progress = &progress;
    m_receiving = true;
    m_start = CurlTransfer::Clock::now();
    bool complete = m_replyComplete;
    if (!complete) {
        // Resuming makes libcurl hand the held first block to onBody again, now with m_receiving
        // set, so it is written.
        curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
        complete = m_transfer->run(std::nullopt) == TransferEnd::Finished;
    }
    m_transfer.reset();
    // The file is committed only when exactly m_length bytes arrived over a finished transfer.
    if (!complete || m_received != m_length || !m_file->commit()) {
        return false;
    }
    report(100);
    return true;
}

std::size_t FileDownload::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* download = static_cast<FileDownload*>(self);
    if (!download->m_receiving) {
        download->m_bodyArrived = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    return download->writeBlock(data, size * count);
}

// Example: with m_length 2000, blocks of 500 report 25, 50, 75; the block reaching 2000 reports
// nothing, and transfer() reports 100 after commit.
std::size_t FileDownload::writeBlock(const char* data, std::size_t size) {
    if (!m_file->append(std::string_view(data, size))) {
        return 0; // ends the transfer as a failure
    }
    m_received += static_cast<std::int64_t>(size);
    // The report that reaches the whole length waits until the file is in place.
    if (m_received < m_length) {
        report(static_cast<int>(m_received * 100 / m_length));
    }
    return size;
}

// Speed is bytes received divided by 1024 and by the seconds since m_start, rounded; 0 when no
// time has passed.
void FileDownload::report(int percent) const {
    using namespace std::chrono;
    const double seconds =
        duration_cast<duration<double>>(CurlTransfer::Clock::now() - m_start).count();
    const int speed =
        seconds > 0 ? static_cast<int>(std::lround(m_received / seconds / 1024.0)) : 0;
    if (!m_progress || !*m_progress) {
        return;
    }
    (*m_progress)(m_length, m_received, percent, speed);
}

} // namespace tastoria
