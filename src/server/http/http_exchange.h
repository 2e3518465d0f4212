#pragma once

#include "server/endpoints/upload_form.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One request and its reply as the endpoints see them, whatever HTTP layer carries them. The
// layer parses and limits the request (line, headers, body, multipart form) before an endpoint
// sees it, and sends the reply's body whole.
namespace tastoria::server {

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string path;   // percent-decoded, without the query
    std::string query;  // after "?", as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                // empty for a multipart form, whose parts are in formParts
    std::vector<FormPart> formParts; // the parts of a well-formed multipart/form-data body
    bool multipart = false;          // false also for a form that is not well-formed: its
                                     // bytes are then in body
    std::string peer;                // the address of the connection's other end
    // The client's address: peer, or, when peer is a trusted proxy, the client it forwarded for.
    // Limits and logs that are per client use this one.
    std::string client;

    // The value of the first header of this name in any letter case, empty when there is none.
    std::string_view header(std::string_view name) const;
};

struct HttpReply {
    int status = 200;
    std::string contentType;
    // Shared, so a kept reply (the list) is sent to every client without a copy.
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A body too large to hold whole (an update archive): streamedSize bytes, read in pieces by
    // pieces(offset) as the client takes them, on the threads the endpoints run on. A piece that
    // is nothing or empty before the end (the store failed) cuts the reply off. body is unused.
    std::size_t streamedSize = 0;
    std::function<std::optional<std::string>(std::size_t offset)> pieces;

    // A reply of status with a GBK text body.
    static HttpReply text(int status, std::string gbkText);
    // 503 with a GBK text and a Retry-After of a few seconds: the store behind the endpoint
    // cannot be reached just now, and the client may try again shortly.
    static HttpReply unavailable(std::string gbkText);
    static HttpReply bytes(int status, std::string contentType, std::string data);
    static HttpReply shared(int status, std::string contentType,
                            std::shared_ptr<const std::string> data);

    std::size_t bodySize() const { return pieces ? streamedSize : body ? body->size() : 0; }
};

} // namespace tastoria::server
