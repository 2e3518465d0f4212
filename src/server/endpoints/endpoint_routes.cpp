/*
 * Keeps the routes in the order they are added and picks one per request in two passes. The first
 * pass looks only at routes bound to a query and needs the method, the lowered path and the
 * lowered query to match exactly. The second pass looks at the rest: an exact path must be equal,
 * and a folder route takes any longer path that starts with it. In each pass the first route to
 * match wins, and no match gives 404.
 */
#include "server/endpoints/endpoint_routes.h"

#include "text/gbk.h"

#include <algorithm>
#include <cctype>

namespace tastoria::server {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

void EndpointRoutes::add(std::string_view method, std::string_view path, Handler handler) {
    m_routes.push_back(
        Route{std::string(method), lowerAscii(path), false, std::nullopt,
              [handler = std::move(handler)](const HttpRequest& request, const std::string&) {
                  return handler(request);
              }});
}

void EndpointRoutes::addForQuery(std::string_view method, std::string_view path,
                                 std::string_view query, Handler handler) {
    m_routes.push_back(
        Route{std::string(method), lowerAscii(path), false, lowerAscii(query),
              [handler = std::move(handler)](const HttpRequest& request, const std::string&) {
                  return handler(request);
              }});
}

void EndpointRoutes::addFolder(std::string_view method, std::string_view folder,
                               FolderHandler handler) {
    m_routes.push_back(
        Route{std::string(method), lowerAscii(folder), true, std::nullopt, std::move(handler)});
}

HttpReply EndpointRoutes::dispatch(const HttpRequest& request) const {
    std::string path = lowerAscii(request.path);
    std::string query = lowerAscii(request.query);
    for (const Route& route : m_routes) {
        if (route.method == request.method && route.query && *route.query == query &&
            path == route.path) {
            return route.handler(request, std::string());
        }
    }
    for (const Route& route : m_routes) {
        if (route.method != request.method || route.query) {
            continue;
        }
        if (!route.folder && path == route.path) {
            return route.handler(request, std::string());
        }
        if (route.folder && path.size() > route.path.size() && path.starts_with(route.path)) {
            // The rest is cut from the request path as the client sent it, not the lowered copy,
            // so a folder "/a/" given "/A/Song.txt" hands "Song.txt" to its handler.
            return route.handler(request, request.path.substr(route.path.size()));
        }
    }
    return HttpReply::text(404, notFoundText());
}

const std::string& EndpointRoutes::notFoundText() {
    // The function-local static builds the GBK text once, on first use, and every later call
    // returns the same string.
    static const std::string text = gbk("没有这个曲谱。");
    return text;
}

const std::string& EndpointRoutes::badRequestText() {
    static const std::string text = gbk("请求无法处理。");
    return text;
}

const std::string& EndpointRoutes::internalErrorText() {
    static const std::string text = gbk("服务器内部错误，请稍后再试。");
    return text;
}

} // namespace tastoria::server
