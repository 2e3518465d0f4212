#include "server/score_server.h"

#include "server/upload_form.h"
#include "text/gbk.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>

namespace tastoria::server {

namespace {

constexpr std::string_view kListPath = "/rj/wolnt/qp/vkb_liy.asp";
constexpr std::string_view kPendingPath = "/rj/wolnt/qp/vkb_temp.asp";
constexpr std::string_view kDownloadFolder = "/rj/wolnt/qp/vkb/";
constexpr std::string_view kUploadPath = "/rj/wolnt/qp/vkb_update_api1.0.asp";

// The largest score file and the form around it.
constexpr std::size_t kUploadRequestLimit = kScoreFileLimit + 64 * 1024;

constexpr std::size_t kWorkers = 32;

constexpr const char* kTextType = "text/html; charset=GBK";

const std::string& notFoundText() {
    static const std::string text = gbk("没有这个曲谱。");
    return text;
}

const std::string& badRequestText() {
    static const std::string text = gbk("请求无法处理。");
    return text;
}

void reply(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, kTextType);
}

// A list reply is sent from the shared copy that the cache holds, as it stands: a reply of known
// length from a provider is neither copied per request nor compressed for clients that ask for
// it, which for a large library would cost more than the whole request.
void replyWithList(httplib::Response& response, std::shared_ptr<const std::string> list) {
    response.status = 200;
    if (list->empty()) {
        response.set_content(std::string(), kTextType);
        return;
    }
    std::size_t size = list->size();
    response.set_content_provider(
        size, kTextType,
        [list = std::move(list)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(list->data() + offset, std::min(length, list->size() - offset));
        });
}

// A pattern that matches exactly this path in any letter case: the server's routes are regular
// expressions, and the clients write the paths in more than one case.
std::string caselessPattern(std::string_view path) {
    std::string pattern;
    for (char c : path) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            pattern += {'[', static_cast<char>(std::tolower(static_cast<unsigned char>(c))),
                        static_cast<char>(std::toupper(static_cast<unsigned char>(c))), ']'};
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_') {
            pattern += c;
        } else {
            pattern += {'\\', c};
        }
    }
    return pattern;
}

} // namespace

ScoreServer::ScoreServer(ScoreStore& store) : m_store(store) {}

void ScoreServer::install(httplib::Server& http) {
    http.set_payload_max_length(kUploadRequestLimit);
    // A reply goes out as a header write and a body write: without this the body of a small
    // reply waits for the client's delayed acknowledgement of the header.
    http.set_tcp_nodelay(true);
    // Every open connection holds a worker while it waits for its next request, so a handful of
    // idle clients must not take them all.
    http.new_task_queue = [] {
        return new httplib::ThreadPool(kWorkers);
    };
    http.set_keep_alive_timeout(2);
    http.Get(caselessPattern(kListPath),
             [this](const httplib::Request&, httplib::Response& response) {
                 replyWithList(response, listReply(ScoreState::Published));
             });
    http.Get(caselessPattern(kPendingPath),
             [this](const httplib::Request&, httplib::Response& response) {
                 replyWithList(response, listReply(ScoreState::Pending));
             });
    http.Get(caselessPattern(kDownloadFolder) + "(.+)",
             [this](const httplib::Request& request, httplib::Response& response) {
                 handleDownload(request.matches[1], response);
             });
    http.Post(caselessPattern(kUploadPath),
              [this](const httplib::Request& request, httplib::Response& response) {
                  handleUpload(request, response);
              });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            reply(response, response.status,
                  response.status == 413   ? uploadReplyText(UploadReply::TooLarge)
                  : response.status == 404 ? notFoundText()
                                           : badRequestText());
        }
    });
}

void ScoreServer::handleDownload(const std::string& fileName, httplib::Response& response) {
    std::optional<std::string> bytes = m_store.publishedBytes(fileName);
    if (!bytes) {
        reply(response, 404, notFoundText());
        return;
    }
    response.status = 200;
    response.set_content(*bytes, "application/octet-stream");
}

void ScoreServer::handleUpload(const httplib::Request& request, httplib::Response& response) {
    if (!request.is_multipart_form_data()) {
        reply(response, 400, uploadReplyText(UploadReply::Malformed));
        return;
    }
    std::vector<FormPart> parts;
    parts.reserve(request.files.size());
    for (const auto& [name, part] : request.files) {
        parts.push_back(FormPart{part.name, part.filename, part.content});
    }
    UploadReading upload = readUploadForm(parts);
    if (!upload.score) {
        reply(response, upload.reply == UploadReply::TooLarge ? 413 : 400,
              uploadReplyText(upload.reply));
        return;
    }
    switch (m_store.add(upload.score->fileName, upload.score->bytes, ScoreState::Pending)) {
    case AddResult::Added:
        reply(response, 200, uploadReplyText(UploadReply::Accepted));
        return;
    case AddResult::Duplicate:
        reply(response, 409, uploadReplyText(UploadReply::Duplicate));
        return;
    case AddResult::Failed:
        reply(response, 503, uploadReplyText(UploadReply::StoreFailed));
        return;
    }
}

std::shared_ptr<const std::string> ScoreServer::listReply(ScoreState state) {
    std::lock_guard lock(m_cacheMutex);
    CachedList& cached = state == ScoreState::Published ? m_published : m_pending;
    std::int64_t version = m_store.version();
    if (!cached.reply || cached.version != version || version < 0) {
        cached.reply = std::make_shared<const std::string>(makeListReply(m_store.fileNames(state)));
        cached.version = version;
    }
    return cached.reply;
}

} // namespace tastoria::server
