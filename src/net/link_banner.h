#pragma once

#include "net/update_page.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// Whether the banner shows target as a link: an http or https address, in any letter case.
bool isWebAddress(std::string_view target);

// What the hyperlink box "超级链接框" shows: a caption (GBK) and its target, a web address; an
// empty target leaves the caption without a link.
struct BannerEntry {
    std::string caption;
    std::string target;
    bool operator==(const BannerEntry&) const = default;
};

// The link banner that shares the bottom line with the users-online label: every tick of its
// timer (kPeriodMs) shows the next entry of the update page's banner list, and after the last
// entry one period of the label, then starts again. The very first tick hides the box (its
// initial caption shows for the first period only).
//
// A caption whose target is missing (the target list is shorter) or is not an http or https
// address shows without a link. New entries take effect at the next tick, the cycle going on
// from where it was; when they are fewer than the entries shown so far, the pass ends there.
//
// Not thread-safe: the GUI thread owns it.
class LinkBanner {
public:
    static constexpr int kPeriodMs = 10000;

    // The next state of the box: the entry to show, or nothing to hide it.
    std::optional<BannerEntry> tick();
    void setLinks(BannerLinks links) { m_links = std::move(links); }
    const BannerLinks& links() const { return m_links; }

private:
    BannerLinks m_links;
    std::size_t m_position = 0;
    bool m_started = false;
};

} // namespace tastoria
