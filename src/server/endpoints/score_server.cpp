/*
 * Serves the score library's endpoints: the published and pending lists, downloads of published
 * files, and uploads that enter the store as pending. Each list is built from the store's file
 * names and kept with the store version it was built at. Repeated list requests share one reply
 * until that version changes, and store failures become 503 replies with a GBK text.
 */
#include "server/endpoints/score_server.h"

#include "server/endpoints/upload_form.h"
#include "text/gbk.h"

namespace tastoria::server {

namespace {

constexpr std::string_view kListPath = "/rj/wolnt/qp/vkb_liy.asp";
constexpr std::string_view kPendingPath = "/rj/wolnt/qp/vkb_temp.asp";
constexpr std::string_view kDownloadFolder = "/rj/wolnt/qp/vkb/";
constexpr std::string_view kUploadPath = "/rj/wolnt/qp/vkb_update_api1.0.asp";

constexpr const char* kTextType = "text/html; charset=GBK";

HttpReply libraryUnavailable() {
    static const std::string text = gbk("服务器暂时无法读取曲谱库，请稍后再试。");
    return HttpReply::unavailable(text);
}

} // namespace

ScoreServer::ScoreServer(ScoreStore& store) : m_store(store) {}

void ScoreServer::install(EndpointRoutes& routes) {
    routes.add("GET", kListPath,
               [this](const HttpRequest&) { return handleList(ScoreState::Published); });
    routes.add("GET", kPendingPath,
               [this](const HttpRequest&) { return handleList(ScoreState::Pending); });
    routes.addFolder("GET", kDownloadFolder,
                     [this](const HttpRequest&, const std::string& fileName) {
                         return handleDownload(fileName);
                     });
    routes.add("POST", kUploadPath,
               [this](const HttpRequest& request) { return handleUpload(request); });
}

HttpReply ScoreServer::handleList(ScoreState state) {
    std::shared_ptr<const std::string> reply = listReply(state);
    return reply ? HttpReply::shared(200, kTextType, std::move(reply)) : libraryUnavailable();
}

HttpReply ScoreServer::handleDownload(const std::string& fileName) {
    StoreAnswer<std::optional<std::string>> bytes = m_store.publishedBytes(fileName);
    if (bytes.unavailable) {
        return libraryUnavailable();
    }
    if (!bytes.value) {
        return HttpReply::text(404, EndpointRoutes::notFoundText());
    }
    return HttpReply::bytes(200, "application/octet-stream", std::move(*bytes.value));
}

HttpReply ScoreServer::handleUpload(const HttpRequest& request) {
    // A request that is not multipart form data cannot carry the file, so it is refused before any
    // form reading.
    if (!request.multipart) {
        return HttpReply::text(400, uploadReplyText(UploadReply::Malformed));
    }
    UploadReading upload = readUploadForm(request.formParts);
    if (!upload.score) {
        // Only an upload that is too large gives 413; every other reading problem gives 400 with
        // its own text.
        return HttpReply::text(upload.reply == UploadReply::TooLarge ? 413 : 400,
                               uploadReplyText(upload.reply));
    }
    switch (m_store.add(upload.score->fileName, *upload.score->bytes, ScoreState::Pending)) {
    case AddResult::Added:
        return HttpReply::text(200, uploadReplyText(UploadReply::Accepted));
    case AddResult::Duplicate:
        return HttpReply::text(409, uploadReplyText(UploadReply::Duplicate));
    case AddResult::Failed:
        break;
    }
    return HttpReply::unavailable(uploadReplyText(UploadReply::StoreFailed));
}

std::shared_ptr<const std::string> ScoreServer::listReply(ScoreState state) {
    // The version is asked before the lock, so that requests on a shared database do not wait
    // for one another's round trips while the kept reply is current.
    std::int64_t version = m_store.version();
    std::lock_guard lock(m_cacheMutex);
    CachedList& cached = state == ScoreState::Published ? m_published : m_pending;
    auto current = [&] {
        // A negative version never counts as current, so a store that returns one has its list
        // rebuilt on every request.
        return cached.reply && version >= 0 && cached.version == version;
    };
    if (current()) {
        return cached.reply;
    }
    // Another request may have built the reply of a newer version while this one waited.
    version = m_store.version();
    if (current()) {
        return cached.reply;
    }
    // When the names cannot be read, nullptr is returned and the kept reply is left as it was;
    // handleList then answers 503.
    StoreAnswer<std::vector<std::string>> names = m_store.fileNames(state);
    if (names.unavailable) {
        return nullptr;
    }
    cached.reply = std::make_shared<const std::string>(makeListReply(names.value));
    // The version recorded is the one read before the names. A change made while the names were
    // read leaves this reply behind the store's version, so the next request rebuilds it.
    cached.version = version;
    return cached.reply;
}

} // namespace tastoria::server
