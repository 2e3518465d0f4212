#include "server/http/request_parser.h"

#include "server/http/header_text.h"
#include "server/http/multipart_form.h"
#include "text/gbk.h"

#include <algorithm>
#include <boost/beast/http/error.hpp>

namespace tastoria::server {

namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

// Each header line costs its name, its value, ": " and its line end.
constexpr std::size_t kHeaderLineOverhead = 4;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The path with every %XX made its byte; nothing when a % is not followed by two hex digits.
std::optional<std::string> decodePath(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        int high = i + 2 < path.size() ? hexValue(path[i + 1]) : -1;
        int low = high >= 0 ? hexValue(path[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

} // namespace

RequestParser::RequestParser(const HttpLimits& limits, BodyBudget* budget)
    : m_limits(limits), m_budget(budget) {
    header_limit(static_cast<std::uint32_t>(limits.requestLineLimit + limits.headerBytesLimit));
    body_limit(limits.bodyLimit);
}

bool RequestParser::reserveDeclaredBody() {
    boost::optional<std::uint64_t> length = content_length();
    if (!length || *length == 0) {
        return true;
    }
    // Within the body limit, which the parser has checked.
    const auto bytes = static_cast<std::size_t>(*length);
    if (m_budget != nullptr && !m_lease.take(*m_budget, bytes)) {
        m_refusal = 503;
        return false;
    }
    // Read into its final place: the body is never moved to a larger buffer.
    m_body.reserve(bytes);
    return true;
}

bool RequestParser::appendBody(beast::string_view piece) {
    const std::size_t needed = m_body.size() + piece.size();
    if (needed > m_body.capacity()) {
        // A chunked body grows in doublings; the budget pays for each larger buffer before it
        // is made.
        const std::size_t capacity =
            std::max(needed, std::min<std::size_t>(2 * m_body.capacity(), m_limits.bodyLimit));
        if (m_budget != nullptr && capacity > m_lease.bytes() &&
            !m_lease.take(*m_budget, capacity - m_lease.bytes())) {
            return false;
        }
        m_body.reserve(capacity);
    }
    m_body.append(piece.data(), piece.size());
    return true;
}

void RequestParser::refuse(int status, beast::error_code& ec) {
    m_refusal = status;
    ec = http::error::bad_field;
}

int RequestParser::refusal(beast::error_code error, std::string_view received) const {
    if (m_refusal != 0) {
        return m_refusal;
    }
    if (error == http::error::body_limit) {
        return 413;
    }
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        bool lineEnded =
            received.substr(0, m_limits.requestLineLimit).find("\r\n") != std::string_view::npos;
        return m_requestLineRead || lineEnded ? 431 : 414;
    }
    return 400;
}

void RequestParser::on_request_impl(http::verb, beast::string_view methodText,
                                    beast::string_view target, int version, beast::error_code& ec) {
    m_requestLineRead = true;
    if (target.size() > m_limits.requestLineLimit) {
        return refuse(414, ec);
    }
    m_method = std::string(methodText);
    m_target = std::string(target);
    m_version = version;
}

void RequestParser::on_response_impl(int, beast::string_view, int, beast::error_code& ec) {
    ec = http::error::bad_version;
}

void RequestParser::on_field_impl(http::field name, beast::string_view nameText,
                                  beast::string_view value, beast::error_code& ec) {
    m_headerBytes += nameText.size() + value.size() + kHeaderLineOverhead;
    if (m_headers.size() == m_limits.headerCountLimit ||
        m_headerBytes > m_limits.headerBytesLimit) {
        return refuse(431, ec);
    }
    std::string_view text(value.data(), value.size());
    switch (name) {
    case http::field::content_length:
        // One length, once: a proxy in front may have read another one.
        if (++m_contentLengths > 1 || text.find(',') != std::string_view::npos) {
            return refuse(400, ec);
        }
        break;
    case http::field::transfer_encoding:
        // The parser refuses it beside a Content-Length; any coding but chunked alone would
        // leave the body's end for the two sides to read differently.
        if (m_version < 11 || asciiLower(trimBlanks(text)) != "chunked") {
            return refuse(400, ec);
        }
        break;
    case http::field::host:
        if (++m_hosts > 1) {
            return refuse(400, ec);
        }
        break;
    case http::field::expect:
        m_expectsContinue = asciiLower(trimBlanks(text)) == "100-continue";
        break;
    default:
        break;
    }
    m_headers.emplace_back(std::string(nameText), std::string(text));
}

void RequestParser::on_header_impl(beast::error_code& ec) {
    if (m_version >= 11 && m_hosts == 0) {
        refuse(400, ec);
    }
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) {}

std::size_t RequestParser::on_body_impl(beast::string_view body, beast::error_code& ec) {
    if (!appendBody(body)) {
        refuse(503, ec);
        return 0;
    }
    return body.size();
}

void RequestParser::on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) {}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, beast::string_view body,
                                              beast::error_code& ec) {
    if (!appendBody(body)) {
        refuse(503, ec);
        return 0;
    }
    return body.size();
}

void RequestParser::on_finish_impl(beast::error_code&) {}

std::optional<HttpRequest> RequestParser::takeRequest(std::string peer) {
    std::string_view target = m_target;
    // A proxy may send the absolute form: the path is what follows the authority.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (asciiLower(target.substr(0, scheme.size())) == scheme) {
            std::size_t slash = target.find('/', scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
        }
    }
    if (!target.starts_with('/')) {
        return std::nullopt;
    }
    HttpRequest request;
    std::size_t question = target.find('?');
    std::optional<std::string> path = decodePath(target.substr(0, question));
    if (!path) {
        return std::nullopt;
    }
    request.method = m_method;
    request.path = std::move(*path);
    if (question != std::string_view::npos) {
        request.query = std::string(target.substr(question + 1));
    }
    request.headers = std::move(m_headers);
    request.peer = std::move(peer);
    std::vector<std::string_view> forwardedFor;
    for (const auto& [name, value] : request.headers) {
        if (asciiLower(name) == "x-forwarded-for") {
            forwardedFor.push_back(value);
        }
    }
    request.client = m_limits.trustedProxies.clientOf(request.peer, forwardedFor);
    // A body that is no well-formed form stays as it came, for the endpoint to refuse in its
    // own words.
    std::string_view contentType = request.header("Content-Type");
    std::optional<std::vector<FormPart>> parts;
    if (asciiLower(trimBlanks(contentType.substr(0, contentType.find(';')))) ==
        "multipart/form-data") {
        parts = readMultipartForm(contentType, m_body);
    }
    if (parts) {
        request.multipart = true;
        request.formParts = std::move(*parts);
        // The parts hold the body's bytes now: the body itself is let go at once.
        std::string().swap(m_body);
    } else {
        request.body = std::move(m_body);
    }
    return request;
}

} // namespace tastoria::server
