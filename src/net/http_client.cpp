/*
 * Implements HttpClient's page requests and file downloads on the curl_transfer pieces. fetchPage,
 * getPageText and getWatched each fill a PageRequest and hand it to perform(), which builds the
 * libcurl request, collects body and header lines, runs it against a deadline, the caller's stop
 * and an optional stall check, and maps how it ended to a RequestFailure. downloadToFile opens a
 * FileDownload on the calling thread, retrying while the reply lacks a length, then moves the body
 * transfer to a worker in m_downloads. shutdown(), also called by the destructor, sets the shared
 * stop and then joins the workers.
 */
#include "net/http_client.h"

#include "base/paths.h"
#include "net/curl_transfer.h"
#include "net/download_target.h"
#include "net/file_download.h"
#include "net/reply_headers.h"
#include "net/request_headers.h"
#include "net/url_parts.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

enum class Method { Get, Post, Unsupported };

// Case-insensitive; an empty method means GET, and anything other than get or post makes fetchPage
// return empty without sending.
Method methodOf(std::string_view method) {
    const std::string name = asciiLower(method);
    if (name.empty() || name == "get") {
        return Method::Get;
    }
    return name == "post" ? Method::Post : Method::Unsupported;
}

constexpr std::string_view kBlanks = " \t\r\n";

bool isBlank(std::string_view text) {
    return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

// Only called after isBlank rejected the text, so first is never npos; " host:8080\n" gives
// "host:8080".
std::string withoutSurroundingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) + 1 - first));
}

// The body of a page reply, up to kReplyLimit bytes.
struct BodySink {
    CURL* easy;
    std::string bytes;
    // Returning 0 makes libcurl abort the transfer, so a body over kReplyLimit fails instead of
    // being cut. The first block comes after the header, when Content-Length is known for the
    // reserve.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<BodySink*>(self);
        const std::size_t n = size * count;
        if (sink->bytes.size() + n > HttpClient::kReplyLimit) {
            return 0; // ends the transfer as a failure
        }
        if (sink->bytes.empty()) {
            sink->reserveAnnouncedLength();
        }
        sink->bytes.append(data, n);
        return n;
    }
    void reserveAnnouncedLength() {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // An announced length over kReplyLimit is not reserved, since write would refuse that body
        // anyway.
        if (length > 0 && static_cast<std::size_t>(length) <= HttpClient::kReplyLimit) {
            bytes.reserve(static_cast<std::size_t>(length));
        }
    }
};

// Every header line libcurl delivers, redirect replies included, goes to the block; returning the
// full size tells libcurl it was taken.
std::size_t addHeaderLine(char* data, std::size_t size, std::size_t count, void* block) {
    static_cast<ReplyHeaderBlock*>(block)->addLine(std::string_view(data, size * count));
    return size * count;
}

// Zero or negative means kDefaultTimeoutSeconds.
int effectiveTimeout(int timeoutSeconds) {
    return timeoutSeconds > 0 ? timeoutSeconds : HttpClient::kDefaultTimeoutSeconds;
}

} // namespace

struct HttpClient::PageRequest {
    std::string url; // wire form
    Method method = Method::Get;
    std::string proxy;
    std::string userName;
    std::string password;
    std::string headers;
    std::string_view body;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    std::chrono::milliseconds stallLimit{0}; // none
};

HttpClient::HttpClient()
    : m_cookies(CookieStore::shared()), m_stop(std::make_unique<TransferStop>()) {}

HttpClient::~HttpClient() {
    shutdown();
}

std::string HttpClient::fetchPage(std::string_view url, std::string_view method,
                                  std::string_view proxy, std::string_view userName,
                                  std::string_view password, std::string_view headers,
                                  std::string_view postData, int timeoutSeconds,
                                  std::string* replyHeaders) {
    // Cleared first so every early return leaves the caller's headers empty.
    if (replyHeaders != nullptr) {
        replyHeaders->clear();
    }
    PageRequest request;
    request.method = methodOf(method);
    if (request.method == Method::Unsupported) {
        return {};
    }
    request.url = wireUrl(url);
    // Any Content-Length line of the caller is dropped; for POST the body lines are then added
    // from postData's size.
    request.headers = withDefaultHeaders(withoutContentLength(headers), urlForHeaders(url));
    if (request.method == Method::Post) {
        request.headers = withPostBodyHeaders(request.headers, postData.size());
        // A view of postData, which outlives perform() as both run within this call.
        request.body = postData;
    }
    // Blank proxy, user name or password stay empty so perform() sets none; only the proxy is
    // trimmed, the others pass as given.
    if (!isBlank(proxy)) {
        request.proxy = withoutSurroundingBlanks(proxy);
    }
    if (!isBlank(userName)) {
        request.userName = userName;
    }
    if (!isBlank(password)) {
        request.password = password;
    }
    request.timeoutSeconds = effectiveTimeout(timeoutSeconds);
    // Every failure kind becomes an empty string; the status is not checked, so an error page's
    // body is still returned.
    std::optional<PageReply> reply = perform(request).reply;
    if (!reply) {
        return {};
    }
    if (replyHeaders != nullptr) {
        *replyHeaders = std::move(reply->headers);
    }
    return std::move(reply->body);
}

std::string HttpClient::getPageText(std::string_view url, std::stop_token stop) {
    PageRequest request;
    request.url = wireUrl(url);
    // A plain GET with default headers and the default timeout; pageText cuts the body at its
    // first NUL.
    request.headers = withDefaultHeaders({}, urlForHeaders(url));
    std::optional<PageReply> reply = perform(request, stop).reply;
    if (!reply) {
        return {};
    }
    return pageText(std::move(reply->body));
}

PageOutcome HttpClient::getWatched(std::string_view url, std::stop_token stop,
                                   std::chrono::milliseconds stallLimit) {
    PageRequest request;
    request.url = wireUrl(url);
    request.headers = withDefaultHeaders({}, urlForHeaders(url));
    // Unlike the other two, keeps status and failure kind, and adds a stall limit; the body is
    // kept whatever the status.
    request.stallLimit = stallLimit;
    PageAttempt attempt = perform(request, stop);
    PageOutcome outcome;
    outcome.failure = attempt.failure;
    outcome.status = attempt.status;
    if (attempt.reply) {
        outcome.body = std::move(attempt.reply->body);
    }
    return outcome;
}

std::string HttpClient::pageText(std::string body) {
    // find gives npos when there is no NUL, so min keeps the whole body; "ab\0cd" becomes "ab".
    body.resize(std::min(body.size(), body.find('\0')));
    return body;
}

HttpClient::PageAttempt HttpClient::perform(const PageRequest& request,
                                            const std::stop_token& stop) {
    // Checked before any handle is made, so a stopped client or an already cancelled caller sends
    // nothing.
    if (m_stop->requested() || stop.stop_requested()) {
        return {std::nullopt, 0, RequestFailure::Stopped};
    }
    CurlEasy easy = newCurlRequest(request.url, m_cookies);
    std::vector<std::string> lines = headerLines(request.headers);
    // libcurl's own Accept, Expect and Proxy-Connection lines are switched off: empty values
    // are never sent, and a caller's line of the same name still goes out. The same keeps a
    // POST without a body free of the Content-Type and Content-Length lines libcurl would add.
    lines.insert(lines.end(), {"Accept:", "Expect:", "Proxy-Connection:"});
    if (request.method == Method::Post) {
        lines.insert(lines.end(), {"Content-Type:", "Content-Length:"});
    }
    CurlList headerList = curlHeaderList(lines);
    if (!easy || !headerList) {
        return {std::nullopt, 0, RequestFailure::Broken};
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, kBrowserAgent.data());
    // A request whose own lines offer compressed replies (the online counter's does) gets them
    // decoded; the caller's Accept-Encoding line still goes out as it stands.
    if (findIgnoringCase(request.headers, "Accept-Encoding:") != std::string::npos) {
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (request.method == Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Never a null pointer: that would make libcurl read the body from standard input.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    if (!request.proxy.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, request.proxy.c_str());
    }
    if (!request.userName.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, request.userName.c_str());
    }
    if (!request.password.empty()) {
        curl_easy_setopt(e, CURLOPT_PASSWORD, request.password.c_str());
    }
    // body and headers outlive the transfer, which is declared after them and destroyed first.
    BodySink body{e, {}};
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &BodySink::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    ReplyHeaderBlock headers;
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &addHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &headers);

    // The deadline covers the whole request, redirects included.
    const auto deadline = CurlTransfer::Clock::now() + std::chrono::seconds(request.timeoutSeconds);
    CurlTransfer transfer(e, *m_stop);
    // The caller's stop wakes the transfer's wait, which then ends it as held.
    std::stop_callback wake(stop, [&transfer] { transfer.wake(); });
    // A stall is nothing received (header or body) for the stall limit, from the request's
    // start: a server that takes the connection but never answers stalls too.
    auto lastByte = CurlTransfer::Clock::now();
    curl_off_t received = 0;
    bool stalled = false;
    // Runs after every step of run(): true for the caller's stop or, with a stall limit, when
    // header plus body byte counts have not changed for that long. Example: limit 5 s and counts
    // stuck at 1200 for 5 s gives held with stalled set.
    const auto held = [&] {
        if (stop.stop_requested()) {
            return true;
        }
        if (request.stallLimit.count() <= 0) {
            return false;
        }
        curl_off_t bodyBytes = 0;
        long headerBytes = 0;
        curl_easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &bodyBytes);
        curl_easy_getinfo(e, CURLINFO_HEADER_SIZE, &headerBytes);
        const auto now = CurlTransfer::Clock::now();
        if (bodyBytes + headerBytes != received) {
            received = bodyBytes + headerBytes;
            lastByte = now;
        }
        stalled = now - lastByte >= request.stallLimit;
        return stalled;
    };
    const TransferEnd end = transfer.run(deadline, held);
    if (end != TransferEnd::Finished) {
        RequestFailure failure = RequestFailure::Broken;
        // Held without stalled can only come from the caller's stop, so it counts as Stopped like
        // the client's own stop.
        if (end == TransferEnd::Stopped || (end == TransferEnd::Held && !stalled)) {
            failure = RequestFailure::Stopped;
        } else if (end == TransferEnd::Held) {
            failure = RequestFailure::Stalled;
        } else if (end == TransferEnd::TimedOut) {
            failure = RequestFailure::TimedOut;
        } else if (transfer.code() == CURLE_COULDNT_CONNECT ||
                   transfer.code() == CURLE_COULDNT_RESOLVE_HOST ||
                   transfer.code() == CURLE_COULDNT_RESOLVE_PROXY) {
            // Connect and resolve errors become Unreachable; every other libcurl error stays
            // Broken.
            failure = RequestFailure::Unreachable;
        }
        return {std::nullopt, 0, failure};
    }
    long status = 0;
    // Any status is returned with the reply; callers decide what counts as success.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    return {PageReply{headers.text(), std::move(body.bytes)}, status, RequestFailure::None};
}

bool HttpClient::downloadToFile(DownloadProgress progress, std::string_view url,
                                std::string_view savePath, int attempts,
                                DownloadFinished finished) {
    // Each false return happens before a worker starts, so finished is called only when true is
    // returned.
    if (m_stop->requested()) {
        return false;
    }
    std::optional<std::string> target = downloadTargetPath(url, savePath, dataDirectory());
    if (!target) {
        return false;
    }
    auto download = std::make_unique<FileDownload>(*target, m_cookies, *m_stop);
    if (!download->createTemporaryFile()) {
        return false;
    }
    // attempts under 1 means kDefaultAttempts; only NoLength is retried, so NoLength, NoLength,
    // Opened goes on while a first Failed ends at once.
    const int tries = attempts < 1 ? kDefaultAttempts : attempts;
    FileDownload::Opening opening = FileDownload::Opening::NoLength;
    // Every try reuses the same FileDownload and temporary file.
    for (int i = 0; i < tries && opening == FileDownload::Opening::NoLength; ++i) {
        opening = download->open(url, kDefaultTimeoutSeconds);
    }
    if (opening != FileDownload::Opening::Opened) {
        return false;
    }
    // Shared, as the worker's task is copied into a std::function.
    std::shared_ptr<FileDownload> running = std::move(download);
    m_downloads.start(
        [running, progress = std::move(progress), finished = std::move(finished)]() mutable {
            const bool complete = running->transfer(progress);
            // This task's reference is dropped before finished is called.
            running.reset();
            if (finished) {
                finished(complete);
            }
        });
    return true;
}

void HttpClient::shutdown() {
    // The stop is set before joining, so workers in transfer() wake and return rather than joinAll
    // waiting out their downloads.
    m_stop->request();
    m_downloads.joinAll();
}

} // namespace tastoria
