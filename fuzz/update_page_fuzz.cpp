// Update pages and counter replies come from servers: whatever their bytes, the reading must not
// run off its text, the banner must show each caption once a pass, and a visitor id must never
// carry a byte that could end the cookie's header line.
#include "net/link_banner.h"
#include "net/online_counter.h"
#include "net/update_page.h"
#include "net/url_parts.h"
#include "text/numbers.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const UpdatePage page = UpdatePage::read(input);
    page.isNewerThan(ownVersionText());
    // The archive comes from the page's own server or over https, never from elsewhere.
    if (const std::optional<std::string> url =
            page.archiveUrlFrom("http://127.0.0.1:8480/RJ/wolnt/Update.htm")) {
        const std::size_t authority = url->find("://") + 3;
        const std::size_t at = url->find('@', authority);
        const bool ownServer = hostOf(*url) == "127.0.0.1" && portOf(*url) == 8480 &&
                               (at == std::string::npos || at > url->find('/', authority));
        check(isHttpsUrl(*url) || ownServer);
    }
    textToNumber(input);

    // One pass: hidden at the first tick, each caption once, then hidden again.
    LinkBanner banner;
    const BannerLinks links = page.bannerLinks();
    banner.setLinks(links);
    check(!banner.tick());
    for (const std::string& caption : links.captions) {
        const std::optional<BannerEntry> entry = banner.tick();
        check(entry && entry->caption == caption);
    }
    check(!banner.tick());

    if (const std::optional<std::string> id = OnlineCounter::visitorIdIn(input)) {
        check(!id->empty() && id->size() <= 24);
        for (char c : *id) {
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
    if (const std::optional<std::string> count = OnlineCounter::countIn(input)) {
        check(count->size() < size);
    }
    return 0;
}
