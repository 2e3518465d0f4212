/*
 * Wraps libcurl for the client: one process-wide cookie share guarded by a mutex per libcurl lock
 * kind, a stop flag that wakes every registered multi handle, a factory that applies the shared
 * request settings, and a loop that drives one easy handle through its own multi handle. A
 * CurlTransfer registers its multi handle with the TransferStop when built and removes it when
 * destroyed, so request() can interrupt the poll of any waiting run(). Both CookieStore and
 * newCurlRequest call initialiseCurlOnce first, so global initialisation comes before the first
 * handle whichever is made first.
 */
#include "net/curl_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tastoria {
namespace {

// std::call_once makes curl_global_init run a single time even when the first store and the first
// request are made on different threads at once.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CookieStore::CookieStore() {
    initialiseCurlOnce();
    m_share = curl_share_init();
    if (m_share == nullptr) {
        throw std::runtime_error("libcurl cannot make a cookie store");
    }
    // libcurl calls lock and unlock with this store as self, so the mutex array serialises every
    // thread's use of the shared data; only cookie data is shared.
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieStore::lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieStore::unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

const CookieStore& CookieStore::shared() {
    // Never destroyed: requests may still run while static objects go at exit.
    static const CookieStore* store = new CookieStore;
    return *store;
}

void CookieStore::attach(CURL* easy) const {
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    // An empty file name turns the cookie engine on without reading any file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

// Each curl_lock_data kind has its own mutex; the access kind is ignored, so readers also lock
// exclusively.
void CookieStore::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieStore*>(self)->m_mutexes[data].lock();
}

void CookieStore::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieStore*>(self)->m_mutexes[data].unlock();
}

// The flag is set before the wake-ups, so a run() woken here, or one reaching its next loop pass
// later, sees requested() and returns Stopped.
void TransferStop::request() {
    m_requested = true;
    std::lock_guard lock(m_mutex);
    for (CURLM* multi : m_waiting) {
        curl_multi_wakeup(multi);
    }
}

// m_waiting is changed under the same mutex request() holds, so once detach returns, request()
// never wakes that multi handle.
void TransferStop::attach(CURLM* multi) {
    std::lock_guard lock(m_mutex);
    m_waiting.insert(multi);
}

void TransferStop::detach(CURLM* multi) {
    std::lock_guard lock(m_mutex);
    m_waiting.erase(multi);
}

// Returns an empty handle when curl_easy_init fails; callers test it before use.
CurlEasy newCurlRequest(const std::string& url, const CookieStore& cookies) {
    initialiseCurlOnce();
    CurlEasy easy(curl_easy_init());
    if (!easy) {
        return easy;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The first URL and every redirect are limited to http and https, so a Location header cannot
    // switch scheme; at most 10 redirects are followed.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    // Larger reads than the default 16 KiB: fewer calls per megabyte, as the curl command reads.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 128L * 1024);
    // A direct connection: the environment's proxy variables do not apply.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    // A server with a certificate of its own (a club's self-signed one) is trusted through the
    // usual variable naming the certificates to trust instead of the system's.
    if (const char* certificates = std::getenv("SSL_CERT_FILE");
        certificates != nullptr && certificates[0] != '\0') {
        curl_easy_setopt(e, CURLOPT_CAINFO, certificates);
    }
    cookies.attach(e);
    return easy;
}

// Builds the list line by line; if an append fails, what was built is freed and a null CurlList
// comes back, which callers treat as failure.
CurlList curlHeaderList(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (longer == nullptr) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return CurlList(list);
}

// The caller keeps ownership of easy, which must outlive this transfer; only the multi handle is
// owned here.
CurlTransfer::CurlTransfer(CURL* easy, TransferStop& stop)
    : m_easy(easy), m_stop(stop), m_multi(curl_multi_init()) {
    if (!m_multi) {
        throw std::runtime_error("libcurl cannot make a transfer");
    }
    curl_multi_add_handle(m_multi.get(), m_easy);
    m_stop.attach(m_multi.get());
}

// Detaches before the multi handle goes, so request() cannot wake a handle being cleaned up.
CurlTransfer::~CurlTransfer() {
    m_stop.detach(m_multi.get());
    curl_multi_remove_handle(m_multi.get(), m_easy);
}

void CurlTransfer::wake() {
    curl_multi_wakeup(m_multi.get());
}

// Each pass checks stop, advances the transfer, reads its result, asks hold, then waits; so a
// transfer that completed is reported as Finished or Failed even when hold is already true.
TransferEnd CurlTransfer::run(std::optional<Clock::time_point> deadline,
                              const std::function<bool()>& hold) {
    using namespace std::chrono;
    constexpr milliseconds kLongestWait{1000};
    for (;;) {
        if (m_stop.requested()) {
            return TransferEnd::Stopped;
        }
        int running = 0;
        // A multi-level error has no per-transfer code, so CURLE_FAILED_INIT is recorded for
        // code().
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
            m_code = CURLE_FAILED_INIT;
            return TransferEnd::Failed;
        }
        int queued = 0;
        // This multi holds only one easy handle, so the first DONE message is this transfer's
        // result.
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                m_code = message->data.result;
                return m_code == CURLE_OK ? TransferEnd::Finished : TransferEnd::Failed;
            }
        }
        if (hold && hold()) {
            return TransferEnd::Held;
        }
        // With 300 ms left, wait is min(1000, 301) = 301 ms, the extra millisecond covering what
        // duration_cast truncated so the next pass finds the deadline passed; without a deadline,
        // stop and hold are rechecked at least once a second.
        milliseconds wait = kLongestWait;
        if (deadline) {
            const auto left = duration_cast<milliseconds>(*deadline - Clock::now());
            if (left <= milliseconds::zero()) {
                return TransferEnd::TimedOut;
            }
            wait = std::min(wait, left + milliseconds{1});
        }
        // Returns early on socket activity or on curl_multi_wakeup from wake() or
        // TransferStop::request().
        curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

} // namespace tastoria
