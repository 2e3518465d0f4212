#pragma once

#include "server/score_store.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The score library endpoints of the score server, on a store. Paths are matched without regard
// to letter case, since clients write "Qp" and "qp":
//   GET  /RJ/wolnt/Qp/Vkb_liy.asp              published scores, newest first: the list reply
//   GET  /RJ/wolnt/qp/Vkb_Temp.asp             scores waiting for review, in the same form
//   GET  /RJ/wolnt/Qp/Vkb/<server file name>   a published score's bytes; 404 when unknown
//   POST /rj/wolnt/qp/VKB_Update_Api1.0.asp    the upload form; a valid new score waits for
//                                              review, and the reply says "成功" only then
// Replies are GBK text. Handlers run on the HTTP server's threads at the same time.
namespace tastoria::server {

class ScoreServer {
public:
    explicit ScoreServer(ScoreStore& store);

    // Routes the endpoints of http to this object, which must outlive it, and limits request
    // bodies to what an upload of the largest score file needs. Other endpoints may be routed
    // on the same server; a request that none answers gets a 404 with a GBK text.
    void install(httplib::Server& http);

private:
    struct CachedList {
        std::int64_t version = -1;
        std::shared_ptr<const std::string> reply;
    };

    void handleDownload(const std::string& fileName, httplib::Response& response);
    void handleUpload(const httplib::Request& request, httplib::Response& response);
    std::shared_ptr<const std::string> listReply(ScoreState state);

    ScoreStore& m_store;
    std::mutex m_cacheMutex;
    CachedList m_published;
    CachedList m_pending;
};

} // namespace tastoria::server
