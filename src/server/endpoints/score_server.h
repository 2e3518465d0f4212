#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/stores/score_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The score library endpoints of the score server, on a store. Paths are matched without regard
// to letter case, since clients write "Qp" and "qp":
//   GET  /RJ/wolnt/Qp/Vkb_liy.asp              published scores, newest first: the list reply
//   GET  /RJ/wolnt/qp/Vkb_Temp.asp             scores waiting for review, in the same form
//   GET  /RJ/wolnt/Qp/Vkb/<server file name>   a published score's bytes; 404 when unknown
//   POST /rj/wolnt/qp/VKB_Update_Api1.0.asp    the upload form; a valid new score waits for
//                                              review, and the reply says "成功" only then
// Replies are GBK text. While the store cannot be reached, every endpoint answers 503 with a
// short text and a Retry-After. Handlers run on the HTTP layer's workers, several at the same
// time.
namespace tastoria::server {

// The largest request body the endpoints take: the largest score file and the form around it.
inline constexpr std::size_t kUploadRequestLimit = kScoreFileLimit + 64 * 1024;

class ScoreServer {
public:
    explicit ScoreServer(ScoreStore& store);

    // Routes the endpoints to this object, which must outlive the routes. Other endpoints may
    // be routed beside them.
    void install(EndpointRoutes& routes);

private:
    struct CachedList {
        std::int64_t version = -1;
        std::shared_ptr<const std::string> reply;
    };

    HttpReply handleList(ScoreState state);
    HttpReply handleDownload(const std::string& fileName);
    HttpReply handleUpload(const HttpRequest& request);
    // The kept list reply, built anew when the store's version changed; nothing when the store
    // cannot be read.
    std::shared_ptr<const std::string> listReply(ScoreState state);

    ScoreStore& m_store;
    std::mutex m_cacheMutex;
    CachedList m_published;
    CachedList m_pending;
};

} // namespace tastoria::server
