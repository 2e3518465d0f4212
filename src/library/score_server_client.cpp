/*
 * Sends the library's requests to the score server, each to the base address followed by a fixed
 * path. Every request first checks configured(), so a client without an HTTP client or an address
 * sends nothing. The list and the score files go through getWatched with the stop token and the
 * stall limit. The two checks and the upload go through fetchPage and come back as page text.
 */
#include "library/score_server_client.h"

namespace tastoria {
namespace {

constexpr std::string_view kListPath = "/RJ/wolnt/Qp/Vkb_liy.asp";
constexpr std::string_view kScoreFolder = "/RJ/wolnt/Qp/Vkb/";
constexpr std::string_view kLibraryCheckPath = "/RJ/wolnt/qp/Vkb_liy.asp";
constexpr std::string_view kPendingCheckPath = "/RJ/wolnt/qp/Vkb_Temp.asp";
constexpr std::string_view kUploadPath = "/rj/wolnt/qp/VKB_Update_Api1.0.asp";

} // namespace

ScoreServerClient::ScoreServerClient(HttpClient* http, std::string address,
                                     std::chrono::milliseconds stallLimit)
    : m_http(http), m_address(std::move(address)), m_stallLimit(stallLimit) {}

PageOutcome ScoreServerClient::listReply(std::stop_token stop) const {
    // No server: returns an outcome with no body, marked Unreachable, and makes no request.
    if (!configured()) {
        return {{}, 0, RequestFailure::Unreachable};
    }
    return m_http->getWatched(m_address + std::string(kListPath), std::move(stop), m_stallLimit);
}

PageOutcome ScoreServerClient::scoreFile(const ServerFileName& name, std::stop_token stop) const {
    if (!configured()) {
        return {{}, 0, RequestFailure::Unreachable};
    }
    // The file's URL is the base address, then the score folder path, then the joined server file
    // name.
    return m_http->getWatched(m_address + std::string(kScoreFolder) + joinServerFileName(name),
                              std::move(stop), m_stallLimit);
}

std::string ScoreServerClient::libraryCheckReply() const {
    return textAt(kLibraryCheckPath);
}

std::string ScoreServerClient::pendingCheckReply() const {
    return textAt(kPendingCheckPath);
}

std::string ScoreServerClient::upload(std::string_view headers, std::string_view body) const {
    if (!configured()) {
        return {};
    }
    return HttpClient::pageText(
        m_http->fetchPage(m_address + std::string(kUploadPath), "POST", {}, {}, {}, headers, body));
}

std::string ScoreServerClient::textAt(std::string_view path) const {
    if (!configured()) {
        return {};
    }
    return HttpClient::pageText(m_http->fetchPage(m_address + std::string(path)));
}

ScoreServerClient ScoreServerAccess::connect() const {
    // The address function is called only when there is an HTTP client and a function to call.
    // Otherwise the address is empty, so the client's configured() is false.
    return ScoreServerClient(http, http != nullptr && address ? address() : std::string(),
                             stallLimit);
}

} // namespace tastoria
