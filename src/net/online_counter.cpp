/*
 * Fetches the online count from the counter service on a worker thread and passes a caption to the
 * host. tick() starts runTick() on m_worker unless a tick is running or stop() was called.
 * runTick() gets a visitor id from the start page when none is held, then queries the count with
 * it. m_visitorId is shared across threads under m_idMutex.
 */
#include "net/online_counter.h"

#include "net/http_client.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

constexpr std::string_view kIdMarker = "Qpid=";
constexpr std::string_view kCountMarker = "<x0>";
constexpr std::string_view kCountEnd = "</x0>";

// The host and port of a base URL as a Host line names them: the text after the scheme up to
// the first "/".
std::string authorityOf(std::string_view base) {
    const std::size_t scheme = base.find("://");
    std::string_view rest = scheme == std::string_view::npos ? base : base.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find('/')));
}

} // namespace

OnlineCounter::OnlineCounter(HttpClient& http, std::string serviceBase, OnlineCounterHost& host)
    : m_http(http), m_base(std::move(serviceBase)), m_host(host) {}

OnlineCounter::~OnlineCounter() {
    stop();
}

std::string OnlineCounter::startPageUrl() const {
    return m_base + "/?vkb";
}

std::string OnlineCounter::countQueryUrl() const {
    return m_base + "/infile/C_zxsj.aspx?dlmc=vkb&a=";
}

std::string OnlineCounter::countQueryHeaders(std::string_view visitorId) const {
    return "Accept: */*\r\nReferer: " + startPageUrl() +
           "\r\nAccept-Encoding: gzip, deflate\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)\r\nHost: " +
           authorityOf(m_base) +
           "\r\nConnection: Keep-Alive\r\nCookie: ASP.NET_SessionId=" + std::string(visitorId) +
           "\r\n";
}

std::optional<std::string> OnlineCounter::visitorIdIn(std::string_view page) {
    const std::size_t marker = findAtBoundary(page, kIdMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view piece = page.substr(marker + kIdMarker.size());
    // The next marker ends the piece; then the first 25 bytes are kept, and the last 24 of those:
    // 30 bytes after the marker give bytes 2 to 25, while 10 bytes stay whole.
    piece = piece.substr(0, findAtBoundary(piece, kIdMarker));
    piece = piece.substr(0, 25);
    if (piece.size() > 24) {
        piece.remove_prefix(piece.size() - 24);
    }
    if (piece.empty() || hasControlCharacter(piece)) {
        return std::nullopt;
    }
    return std::string(piece);
}

std::optional<std::string> OnlineCounter::countIn(std::string_view reply) {
    const std::size_t marker = findAtBoundary(reply, kCountMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view count = reply.substr(marker + kCountMarker.size());
    // std::min picks whichever marker comes first; npos means that marker is absent, and substr
    // with npos keeps the rest of the reply.
    count = count.substr(
        0, std::min(findAtBoundary(count, kCountMarker), findAtBoundary(count, kCountEnd)));
    return std::string(count);
}

std::string OnlineCounter::onlineCaption(std::string_view count) {
    static const std::string before = gbk("当前有 ");
    static const std::string after = gbk(" 位VKB用户与您同在");
    return before + std::string(count) + after;
}

std::string OnlineCounter::visitorId() const {
    std::lock_guard lock(m_idMutex);
    return m_visitorId;
}

bool OnlineCounter::tick() {
    // exchange sets m_running and returns its old value, so while a tick is in flight no second
    // worker is started.
    if (m_stopped || m_running.exchange(true)) {
        return false;
    }
    if (m_worker.joinable()) {
        m_worker.join(); // the previous tick has ended: m_running was false
    }
    m_worker = std::thread([this] {
        runTick();
        m_running = false;
    });
    return true;
}

void OnlineCounter::waitForTick() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void OnlineCounter::stop() {
    // Set before joining, so no new tick starts and a running tick skips setting the caption.
    m_stopped = true;
    waitForTick();
}

void OnlineCounter::runTick() {
    if (visitorId().empty() && !visit()) {
        return;
    }
    std::optional<std::string> count = queryCount();
    // An empty count means the id is no longer known: one fresh visit and one more query, with no
    // further retries on this tick.
    if (count && count->empty() && visit()) {
        count = queryCount();
    }
    if (count && !count->empty() && !m_stopped) {
        m_host.setOnlineCaption(onlineCaption(*count));
    }
}

bool OnlineCounter::visit() {
    // fetchPage gives empty bytes on failure, which hold no marker and so no id; the old id is
    // then kept.
    std::optional<std::string> id = visitorIdIn(HttpClient::pageText(m_http.fetchPage(startPageUrl())));
    if (!id) {
        return false;
    }
    std::lock_guard lock(m_idMutex);
    m_visitorId = std::move(*id);
    return true;
}

std::optional<std::string> OnlineCounter::queryCount() {
    return countIn(HttpClient::pageText(
        m_http.fetchPage(countQueryUrl(), "GET", {}, {}, {}, countQueryHeaders(visitorId()))));
}

} // namespace tastoria
