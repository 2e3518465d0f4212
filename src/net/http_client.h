#pragma once

#include "base/worker_threads.h"
#include "net/download_progress.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// The program's only way to the network: page requests, page texts and file downloads over
// HTTP (and HTTPS). Every request sends browser-like header lines written out by this class, so
// the servers see the same requests whatever library carries them; libcurl adds only the
// request line and the Host line of its own. All requests of the process share one cookie
// store. Texts are GBK bytes; URLs may hold GBK names and blanks, which go on the wire
// percent-encoded.
//
// Thread safety: every operation may be called from any thread, several at once. Requests block
// the calling thread (never call them from the GUI thread) and all end at once after
// shutdown().
namespace tastoria {

class CookieStore;
class TransferStop;

// Why a watched request gave no reply (see HttpClient::getWatched).
enum class RequestFailure {
    None,
    Unreachable, // no connection could be made to the server
    Stalled,     // nothing arrived from the server for the stall limit
    TimedOut,    // the whole request took longer than its time-out
    Stopped,     // the caller's stop (a cancel) or shutdown()
    Broken,      // any other transfer error: a connection broken off, a reply too large
};

// What a watched request brought back.
struct PageOutcome {
    std::string body; // the whole reply body; empty without a reply
    long status = 0;  // the reply's HTTP status; 0 without a reply
    RequestFailure failure = RequestFailure::None;

    // A complete reply with a success status.
    bool succeeded() const { return failure == RequestFailure::None && status / 100 == 2; }
};

class HttpClient {
public:
    // Replies to page requests larger than this are failures.
    static constexpr std::size_t kReplyLimit = std::size_t{64} << 20;
    static constexpr int kDefaultTimeoutSeconds = 90;
    static constexpr int kDefaultAttempts = 5;

    HttpClient();
    ~HttpClient(); // shutdown()
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A request for url with method empty or "GET" (any case) or "POST" (any case); any other
    // method fails without sending anything. proxy, userName and password are used when they
    // are not blank. headers are the caller's header lines, completed by the default Accept,
    // Referer and Accept-Language lines; a POST with a body adds the form Content-Type unless
    // the caller gives one, and always the true Content-Length (a caller's own Content-Length
    // line is dropped). The agent text goes as User-Agent unless headers carry one.
    // Blocks at most timeoutSeconds (90 when 0 or less). Returns the reply body; empty bytes when
    // the request failed, timed out, was stopped, or the reply is larger than kReplyLimit. When
    // replyHeaders is given it receives the reply's raw header block (empty on failure).
    std::string fetchPage(std::string_view url, std::string_view method = {},
                          std::string_view proxy = {}, std::string_view userName = {},
                          std::string_view password = {}, std::string_view headers = {},
                          std::string_view postData = {}, int timeoutSeconds = 0,
                          std::string* replyHeaders = nullptr);

    // A GET with the default header lines only; the reply body up to its first zero byte, or
    // an empty text on failure. Blocks at most 90 seconds; a stop requested through stop ends
    // the request at once, as a failure.
    std::string getPageText(std::string_view url, std::stop_token stop = {});

    // A GET with the default header lines, as getPageText, that says why it failed: it ends as
    // Stalled when no byte (of the reply's header or body) has arrived for stallLimit, as Stopped
    // at once when stop is requested, as TimedOut after 90 seconds. A server that stops sending
    // is thus found out long before the time-out.
    static constexpr std::chrono::milliseconds kStallLimit{15'000};
    PageOutcome getWatched(std::string_view url, std::stop_token stop = {},
                           std::chrono::milliseconds stallLimit = kStallLimit);

    // A reply body read as text, as the page readers take it: up to its first zero byte.
    static std::string pageText(std::string body);

    // Downloads url into a file. The target follows savePath (see downloadTargetPath; the
    // folder for bare names is the data directory). The request is sent at once on the calling
    // thread and tried again, up to attempts times (5 when below 1), while the reply carries no
    // Content-Length; false when no attempt gives one, the reply is not a success, or the
    // request or the file cannot be made. Otherwise the transfer goes on on a worker of its own
    // and true is returned. The body is written to a temporary file beside the target that
    // replaces the target only when complete, so the target is never half written. progress is
    // called after every block and once more with percent 100 when the file is in place; a
    // broken or short transfer never reports 100. finished, when given, is called last.
    bool downloadToFile(DownloadProgress progress, std::string_view url, std::string_view savePath,
                        int attempts, DownloadFinished finished = {});

    // Ends every running request and download at once and waits for the download workers.
    // Requests made afterwards fail at once.
    void shutdown();

private:
    struct PageReply {
        std::string headers;
        std::string body;
    };
    struct PageRequest;
    struct PageAttempt {
        std::optional<PageReply> reply;
        long status = 0;
        RequestFailure failure = RequestFailure::None;
    };

    PageAttempt perform(const PageRequest& request, const std::stop_token& stop = {});

    const CookieStore& m_cookies;
    std::unique_ptr<TransferStop> m_stop;
    WorkerThreads m_downloads;
};

} // namespace tastoria
