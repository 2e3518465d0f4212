#pragma once

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The pieces every request of the client is built from: owned libcurl handles, the cookie store
// shared by the whole process, a stop request that ends every running transfer at once, and a
// transfer driven on the calling thread with a deadline.
namespace tastoria {

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// The cookie store: a cookie a reply sets is sent back on later requests to that host, whichever
// thread makes them. Thread-safe.
class CookieStore {
public:
    // The one store of the process, shared by every client; it lives until the process ends.
    static const CookieStore& shared();

    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // Makes a request read and write this store.
    void attach(CURL* easy) const;

private:
    CookieStore();

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);

    CURLSH* m_share;
    std::mutex m_mutexes[CURL_LOCK_DATA_LAST];
};

// The stop request of a client. Once requested, every transfer ends at once, also one that is
// waiting for a server that does not answer. Thread-safe.
class TransferStop {
public:
    void request();
    bool requested() const { return m_requested.load(); }

    // Transfers register the multi handle they wait on, so request() can wake them.
    void attach(CURLM* multi);
    void detach(CURLM* multi);

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;
    std::set<CURLM*> m_waiting;
};

// A new request for url (already in wire form) with the settings every request shares: HTTP/1.1,
// no proxy unless one is set later, redirects followed, the shared cookies, http and https only,
// the path sent as it stands, HTTPS certificates checked against the system's authorities or the
// file named by $SSL_CERT_FILE.
CurlEasy newCurlRequest(const std::string& url, const CookieStore& cookies);

// Adds header lines; the list must outlive the request.
CurlList curlHeaderList(const std::vector<std::string>& lines);

enum class TransferEnd {
    Finished, // the transfer is complete
    Failed,   // libcurl reported an error (code() tells which)
    TimedOut, // the deadline passed first
    Stopped,  // the client's stop was requested
    Held,     // the hold condition became true; run() may be called again
};

// Drives one request on the calling thread. Not thread-safe, but it may be handed from one
// thread to another between runs.
class CurlTransfer {
public:
    using Clock = std::chrono::steady_clock;

    CurlTransfer(CURL* easy, TransferStop& stop);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Runs until the transfer ends, the deadline passes, the stop is requested, or hold (checked
    // after each step) returns true.
    TransferEnd run(std::optional<Clock::time_point> deadline,
                    const std::function<bool()>& hold = {});

    // Wakes run() from its wait, so that it checks hold at once. Any thread.
    void wake();

    CURLcode code() const { return m_code; }

private:
    CURL* m_easy;
    TransferStop& m_stop;
    CurlMulti m_multi;
    CURLcode m_code = CURLE_OK;
};

} // namespace tastoria
