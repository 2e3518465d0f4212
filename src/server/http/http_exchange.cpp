/*
 * Implements the request header lookup and the reply factories. Each factory ends in shared, so
 * every body is held by a shared pointer to const text.
 */
#include "server/http/http_exchange.h"

#include <strings.h>

namespace tastoria::server {

namespace {
constexpr const char* kTextType = "text/html; charset=GBK";
}

std::string_view HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Comparing sizes first makes strncasecmp compare whole names, so "Host" does not match
        // "Hostname"; the first match wins.
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

HttpReply HttpReply::text(int status, std::string gbkText) {
    return bytes(status, kTextType, std::move(gbkText));
}

HttpReply HttpReply::unavailable(std::string gbkText) {
    HttpReply reply = text(503, std::move(gbkText));
    // This is the five-second wait a client is told to allow before trying again.
    reply.headers.emplace_back("Retry-After", "5");
    return reply;
}

HttpReply HttpReply::bytes(int status, std::string contentType, std::string data) {
    return shared(status, std::move(contentType),
                  std::make_shared<const std::string>(std::move(data)));
}

HttpReply HttpReply::shared(int status, std::string contentType,
                            std::shared_ptr<const std::string> data) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(data);
    return reply;
}

} // namespace tastoria::server
