#include "server/endpoints/online_counter_server.h"

#include "server/stores/system_time.h"
#include "text/gbk.h"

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

HttpReply OnlineCounterServer::handleStartPage(const HttpRequest& request) {
    if (asciiLower(request.query) != "vkb") {
        return HttpReply::text(404, EndpointRoutes::notFoundText());
    }
    const std::int64_t now = m_clock();
    m_store.forgetBefore(now - kForgetAfter.count());
    for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
        const std::string id = newVisitorId();
        const StoreAnswer<bool> added = m_store.addVisitor(id, now);
        if (added.unavailable) {
            return counterUnavailable();
        }
        if (added.value) {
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
        StoreAnswer<std::optional<std::int64_t>> seen =
            m_store.seenAndCount(id, now, now - kOnlineWindow.count());
        if (seen.unavailable) {
            // Not an empty count, which would make the program drop its id.
            return counterUnavailable();
        }
        count = seen.value;
    }
    return HttpReply::bytes(200, kPageType,
                            "<x0>" + (count ? std::to_string(*count) : std::string()) + "</x0>");
}

} // namespace tastoria::server
