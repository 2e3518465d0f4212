#pragma once

#include "library/server_file_name.h"
#include "net/http_client.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

// The score server as the library reaches it: its list, its score files, the two checks before
// an upload and the upload itself, each at its fixed path under the server's base address (such
// as "http://127.0.0.1:8480"). The paths are written as every server of these scores knows them,
// letter case included.
namespace tastoria {

class ScoreServerClient {
public:
    // address: the server's base URL without a trailing "/", or empty for no server. Without a
    // server (or without a client) nothing is ever requested and every reply is empty.
    ScoreServerClient(HttpClient* http, std::string address,
                      std::chrono::milliseconds stallLimit = HttpClient::kStallLimit);

    bool configured() const { return m_http != nullptr && !m_address.empty(); }
    const std::string& address() const { return m_address; }

    // The list reply (GBK, the whole body), with why it failed; a stop requested through stop
    // ends it at once, and a server that sends nothing for HttpClient::kStallLimit fails it.
    PageOutcome listReply(std::stop_token stop = {}) const;
    // The bytes of the score published under this server file name, as the list reply.
    PageOutcome scoreFile(const ServerFileName& name, std::stop_token stop = {}) const;
    // The replies of the two checks before an upload, as text up to their first zero byte:
    // the published scores, and those waiting for review.
    std::string libraryCheckReply() const;
    std::string pendingCheckReply() const;
    // Posts the upload form (headers: the request's own header block); the reply as text up to
    // its first zero byte, empty on failure.
    std::string upload(std::string_view headers, std::string_view body) const;

private:
    std::string textAt(std::string_view path) const;

    HttpClient* m_http;
    std::string m_address;
    std::chrono::milliseconds m_stallLimit;
};

// Where the library finds its score server: the client the program shares, and its address,
// read anew for every listing, download and upload, so a server set while the program runs is
// used from the next command on.
struct ScoreServerAccess {
    HttpClient* http = nullptr;
    std::function<std::string()> address; // empty text: no server
    // How long the list and the score files may keep silent before they fail.
    std::chrono::milliseconds stallLimit = HttpClient::kStallLimit;

    ScoreServerClient connect() const;
};

} // namespace tastoria
