#pragma once

#include "server/http/body_budget.h"
#include "server/http/http_exchange.h"
#include "server/http/http_limits.h"

#include <boost/beast/http/basic_parser.hpp>
#include <optional>
#include <string>

// Reads one request of a connection within the limits, for the HTTP layer. Beyond what the
// HTTP grammar asks, it refuses what a proxy in front might read otherwise: a repeated or
// listed Content-Length, Content-Length beside Transfer-Encoding, a transfer coding other than
// chunked, a repeated Host. Every refusal is known once the header block is read, so no body of
// a refused request is read.
namespace tastoria::server {

class RequestParser final : public boost::beast::http::basic_parser<true> {
public:
    // budget: the memory the bodies of all connections may hold (none: no budget, for reading
    // a request from memory).
    explicit RequestParser(const HttpLimits& limits, BodyBudget* budget = nullptr);

    // Once the header block is read: takes the declared body's share of the budget, false when
    // that would pass it (the request is then refused with 503 before its body is read). A
    // chunked body takes its share as it grows, and is refused with 503 when it passes it.
    bool reserveDeclaredBody();
    // Gives the body's share back, once the request is answered.
    void releaseBody() { m_lease.release(); }

    // The status that refuses the request after the parser failed with error (400, 413, 414 or
    // 431); received is what the connection holds of the request, which tells a request line
    // beyond its limit from a header block beyond its own.
    int refusal(boost::beast::error_code error, std::string_view received) const;
    // Whether the client waits for "100 Continue" before it sends the body.
    bool expectsContinue() const { return m_expectsContinue; }
    int version() const { return m_version; }
    // The method and target as read, empty before the request line is.
    const std::string& method() const { return m_method; }
    const std::string& target() const { return m_target; }

    // The request read, for the endpoints: the path decoded, the query apart, a well-formed
    // multipart form read into its parts. Nothing when the target is malformed (a 400). Call
    // once, when the parser is done; it takes the headers and the body.
    std::optional<HttpRequest> takeRequest(std::string peer);

private:
    void on_request_impl(boost::beast::http::verb method, boost::beast::string_view methodText,
                         boost::beast::string_view target, int version,
                         boost::beast::error_code& ec) override;
    void on_response_impl(int, boost::beast::string_view, int,
                          boost::beast::error_code& ec) override;
    void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                       boost::beast::string_view value, boost::beast::error_code& ec) override;
    void on_header_impl(boost::beast::error_code& ec) override;
    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           boost::beast::error_code& ec) override;
    std::size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t size, boost::beast::string_view extensions,
                              boost::beast::error_code& ec) override;
    std::size_t on_chunk_body_impl(std::uint64_t remain, boost::beast::string_view body,
                                   boost::beast::error_code& ec) override;
    void on_finish_impl(boost::beast::error_code& ec) override;

    // Refuses the request with status; gives the error that stops the parser.
    void refuse(int status, boost::beast::error_code& ec);
    // Appends a piece of the body, within the budget; false when that would pass it.
    bool appendBody(boost::beast::string_view piece);

    const HttpLimits& m_limits;
    std::string m_method;
    std::string m_target;
    int m_version = 11;
    bool m_requestLineRead = false;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::size_t m_headerBytes = 0;
    int m_contentLengths = 0;
    int m_hosts = 0;
    bool m_expectsContinue = false;
    std::string m_body;
    BodyBudget* m_budget;
    BodyBudget::Lease m_lease; // the budget taken for m_body
    int m_refusal = 0;
};

} // namespace tastoria::server
