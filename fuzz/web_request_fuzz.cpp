// What the web pages read from a browser comes from anyone: a query string, the Cookie header,
// Accept-Language. Read any of them the way the pages do, render the library page for the query
// read, and check what the escaping writer promises: no text from the request ever reaches the
// page as markup.
//
// The input is the query, a zero byte, the Cookie header, a zero byte, the Accept-Language
// header (missing parts are empty).

#include "server/web/html_writer.h"
#include "server/web/library_index.h"
#include "server/web/request_fields.h"
#include "server/web/web_pages.h"
#include "server/web/web_texts.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tastoria;
using namespace tastoria::server;
using namespace tastoria::server::web;

namespace {

std::string_view part(std::string_view& rest) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    std::string_view taken = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return taken;
}

void expectNoMarkup(const std::string& text) {
    std::string escaped;
    appendEscaped(escaped, text);
    if (escaped.find_first_of("<>\"'") != std::string::npos) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view query = part(rest);
    const std::string_view cookie = part(rest);
    const std::string_view language = part(rest);

    HttpRequest request;
    request.query = std::string(query);
    request.headers.emplace_back("Cookie", std::string(cookie));
    LibraryQuery asked;
    asked.text = queryValue(query, "q");
    asked.category = queryValue(query, "category");
    expectNoMarkup(asked.text);
    expectNoMarkup(cookieValue(request, "tastoria_session"));

    static const AssetAddresses assets{"/s.css", "/s.js", "/a.js", "/w.js", "/f.js", "/sf.sf2"};
    static const LibraryIndex index(std::vector<StoredScore>{
        {ServerFileName{"n", "a", "c", std::string(32, 'A')}, ScoreState::Published, 1, 2}});
    PageFrame frame;
    frame.language = preferredLanguage(language);
    frame.assets = &assets;
    const std::string html = libraryPage(frame, asked, index.find(asked), index);
    // The page's own markup has no image and one script element: any other came from the input.
    if (html.find("<img") != std::string::npos || html.find("<script") != html.rfind("<script")) {
        std::abort();
    }
    return 0;
}
