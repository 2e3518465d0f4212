/*
 * Serves the start page that hands out visitor ids, and the count endpoint that reports how many
 * visitors were seen recently, both on a counter store. The start page limits new ids per client
 * address per minute and asks the store to forget old visitors at most once a minute. It also
 * retries random ids until one is stored. The count endpoint reads the id from the cookie, marks
 * it seen and answers with a count kept for kCountRefresh and shared among requests. m_idsMutex
 * guards the id limit and the forgetting time, m_countMutex guards the kept count, and the store
 * is called outside both.
 */
#include "server/endpoints/online_counter_server.h"

#include "server/stores/system_time.h"
#include "text/gbk.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <random>

namespace tastoria::server {
namespace {

constexpr const char* kPageType = "text/html; charset=GBK";
constexpr std::string_view kCookieName = "ASP.NET_SessionId";
constexpr std::string_view kIdCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kIdAttempts = 4;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// One minute, the window of the new ids per address; also how often the forgotten are dropped.
constexpr std::int64_t kMinuteMs = 60 * 1000;

// The address a limit per client counts: an IPv6 client by its /64 network, which one machine
// or home is usually given whole.
std::string addressKey(const std::string& client) {
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(client, error);
    if (error || !address.is_v6()) {
        return client;
    }
    boost::asio::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
    // Zeroing the last 8 of the 16 bytes keeps the /64 prefix: 2001:db8:1:2:aa:bb:cc:dd becomes
    // "2001:db8:1:2::/64". An IPv4 address, or text that does not parse, is its own key.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

HttpReply tooManyNewIds() {
    static const std::string text = gbk("新用户太多，请稍后再试。");
    HttpReply reply = HttpReply::text(429, text);
    reply.headers.emplace_back("Retry-After", "60");
    return reply;
}

HttpReply counterUnavailable() {
    static const std::string text = gbk("服务器暂时无法统计在线人数，请稍后再试。");
    return HttpReply::unavailable(text);
}

} // namespace

OnlineCounterServer::OnlineCounterServer(CounterStore& store, Clock clock)
    : m_store(store), m_clock(clock ? std::move(clock) : Clock(systemMs)) {}

void OnlineCounterServer::install(EndpointRoutes& routes) {
    routes.addForQuery("GET", "/", "vkb",
                       [this](const HttpRequest& request) { return handleStartPage(request); });
    routes.add("GET", "/infile/C_zxsj.aspx",
               [this](const HttpRequest& request) { return handleCount(request); });
}

std::string OnlineCounterServer::visitorIdOf(const HttpRequest& request) {
    std::string_view cookies = request.header("Cookie");
    while (!cookies.empty()) {
        const std::size_t end = cookies.find(';');
        const std::string_view cookie = trimmed(cookies.substr(0, end));
        const std::size_t equals = cookie.find('=');
        if (equals != std::string_view::npos && cookie.substr(0, equals) == kCookieName) {
            return std::string(trimmed(cookie.substr(equals + 1)));
        }
        // The last entry has no ";" after it, so the loop ends there; with "a=1;
        // ASP.NET_SessionId= xyz " the second entry yields "xyz".
        cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    }
    return {};
}

std::string OnlineCounterServer::newVisitorId() {
    thread_local std::mt19937_64 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, kIdCharacters.size() - 1);
    std::string id(kIdLength, ' ');
    for (char& c : id) {
        c = kIdCharacters[pick(random)];
    }
    return id;
}

bool OnlineCounterServer::admitNewId(const std::string& client, std::int64_t nowMs) {
    std::lock_guard lock(m_idsMutex);
    // The window restarts when a minute has passed or the clock went back. Once kNewIdsPerMinute
    // ids from one address are taken in the window, the next one is refused until the window
    // restarts.
    if (nowMs - m_idMinuteStartMs >= kMinuteMs || nowMs < m_idMinuteStartMs) {
        // A new minute: the counts start again, and the addresses of the last one are let go.
        m_newIds.clear();
        m_idMinuteStartMs = nowMs;
    }
    std::size_t& taken = m_newIds[addressKey(client)];
    if (taken >= kNewIdsPerMinute) {
        return false;
    }
    ++taken;
    return true;
}

std::optional<std::int64_t> OnlineCounterServer::onlineCount(std::int64_t nowMs, bool joined) {
    {
        std::lock_guard lock(m_countMutex);
        const bool fresh =
            m_count && nowMs >= m_countedAtMs && nowMs - m_countedAtMs < kCountRefresh.count();
        // While one request reads the count, the others take the one kept.
        if (fresh || (m_count && m_counting)) {
            *m_count += joined ? 1 : 0;
            return m_count;
        }
        m_counting = true;
    }
    const StoreAnswer<std::int64_t> counted = m_store.countSince(nowMs - kOnlineWindow.count());
    std::lock_guard lock(m_countMutex);
    m_counting = false;
    if (counted.unavailable) {
        // On a failed count the last kept count is returned, stale or not; with none kept the
        // result is empty and the caller answers 503.
        return m_count;
    }
    // Counted after this visitor was marked seen, so it is among them.
    m_count = std::max<std::int64_t>(counted.value, 1);
    m_countedAtMs = nowMs;
    return m_count;
}

HttpReply OnlineCounterServer::handleStartPage(const HttpRequest& request) {
    if (asciiLower(request.query) != "vkb") {
        return HttpReply::text(404, EndpointRoutes::notFoundText());
    }
    const std::int64_t now = m_clock();
    if (!admitNewId(request.client, now)) {
        return tooManyNewIds();
    }
    bool forget = false;
    {
        std::lock_guard lock(m_idsMutex);
        // The time is claimed under the lock so that only one request per minute runs the
        // forgetting; the store call then runs outside the lock.
        if (now - m_forgottenAtMs >= kMinuteMs || now < m_forgottenAtMs) {
            m_forgottenAtMs = now;
            forget = true;
        }
    }
    if (forget) {
        m_store.forgetBefore(now - kForgetAfter.count());
    }
    // When the store refuses a new id without failing, another random id is tried, up to
    // kIdAttempts times, before the 500.
    for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
        const std::string id = newVisitorId();
        const StoreAnswer<bool> added = m_store.addVisitor(id, now);
        if (added.unavailable) {
            return counterUnavailable();
        }
        if (added.value) {
            {
                std::lock_guard lock(m_countMutex);
                if (m_count) {
                    // A kept count grows by the new visitor at once, without waiting for the next
                    // refresh.
                    ++*m_count;
                }
            }
            return HttpReply::bytes(200, kPageType,
                                    "<html><head><script type=\"text/javascript\">var Qpid=\"" +
                                        id + "\";</script></head><body></body></html>");
        }
    }
    return HttpReply::text(500, EndpointRoutes::internalErrorText());
}

HttpReply OnlineCounterServer::handleCount(const HttpRequest& request) {
    const std::string id = visitorIdOf(request);
    std::optional<std::int64_t> count;
    if (!id.empty()) {
        const std::int64_t now = m_clock();
        const StoreAnswer<std::optional<std::int64_t>> seen = m_store.markSeen(id, now);
        if (seen.unavailable) {
            // Not an empty count, which would make the program drop its id.
            return counterUnavailable();
        }
        if (seen.value) {
            // joined is true when the time markSeen returns is older than the window, so this
            // visitor was not in the kept count.
            count = onlineCount(now, *seen.value < now - kOnlineWindow.count());
            if (!count) {
                return counterUnavailable();
            }
        }
    }
    return HttpReply::bytes(200, kPageType,
                            "<x0>" + (count ? std::to_string(*count) : std::string()) + "</x0>");
}

} // namespace tastoria::server
