#pragma once

#include "server/http/http_exchange.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The endpoints of the server by method and path. Paths are matched without regard to letter
// case, since clients write "Qp" and "qp". A route is an exact path, or a folder whose handler
// gets the rest of the path after it. Routes are added before serving starts; dispatching may
// then run on any number of threads at once.
namespace tastoria::server {

class EndpointRoutes {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    using FolderHandler = std::function<HttpReply(const HttpRequest&, const std::string& rest)>;

    void add(std::string_view method, std::string_view path, Handler handler);
    // Requests for folder + a non-empty rest.
    void addFolder(std::string_view method, std::string_view folder, FolderHandler handler);
    // Requests for path whose query is exactly query (any letter case); such a route wins over
    // a route for the path alone, so one address serves two endpoints ("/?vkb" and "/").
    void addForQuery(std::string_view method, std::string_view path, std::string_view query,
                     Handler handler);

    // The reply of the route that matches, else 404 with a GBK text.
    HttpReply dispatch(const HttpRequest& request) const;

    // The GBK texts of the replies that no endpoint writes itself.
    static const std::string& notFoundText();
    static const std::string& badRequestText();
    // The reply to a request the server failed on itself: no fault of the client's.
    static const std::string& internalErrorText();

private:
    struct Route {
        std::string method;
        std::string path; // lower case
        bool folder = false;
        std::optional<std::string> query; // lower case
        FolderHandler handler;
    };
    std::vector<Route> m_routes;
};

} // namespace tastoria::server
