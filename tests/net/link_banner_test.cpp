/*
 * Checks LinkBanner's rotation. Each tick returns the entry to show, or nothing. setLinks takes
 * captions and targets as two lists paired by position. A hidden tick opens the first pass and
 * follows each completed pass.
 */
#include "net/link_banner.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using Shown = std::optional<BannerEntry>;

std::vector<Shown> ticks(LinkBanner& banner, int count) {
    std::vector<Shown> shown;
    for (int i = 0; i < count; ++i) {
        shown.push_back(banner.tick());
    }
    return shown;
}

TEST(LinkBanner, HidesAtTheFirstTickThenCyclesWithOneHiddenPeriodAfterEachPass) {
    LinkBanner banner;
    // Caption i is paired with target i.
    banner.setLinks({{"a", "b"}, {"http://u/", "https://v/"}});
    const BannerEntry a{"a", "http://u/"};
    const BannerEntry b{"b", "https://v/"};
    EXPECT_EQ(ticks(banner, 6), (std::vector<Shown>{std::nullopt, a, b, std::nullopt, a, b}));
}

TEST(LinkBanner, StaysHiddenWithoutEntries) {
    LinkBanner banner;
    EXPECT_EQ(ticks(banner, 3), (std::vector<Shown>{std::nullopt, std::nullopt, std::nullopt}));
}

TEST(LinkBanner, ShowsACaptionWithoutALinkWhenItsTargetIsMissingOrNotAWebAddress) {
    LinkBanner banner;
    banner.setLinks({{"a", "b", "c"}, {"file:///etc/passwd", "HTTP://ok/"}});
    // A caption with no target, or with a target that is neither http nor https (read
    // case-insensitively), is shown with an empty link.
    EXPECT_EQ(ticks(banner, 4),
              (std::vector<Shown>{std::nullopt, BannerEntry{"a", ""},
                                  BannerEntry{"b", "HTTP://ok/"}, BannerEntry{"c", ""}}));
}

TEST(LinkBanner, ListsThatShrinkBelowThePositionEndThePass) {
    LinkBanner banner;
    banner.setLinks({{"a", "b", "c"}, {}});
    // After these ticks the next entry would be c. The new list has one entry, so the pass ends
    // and the next tick hides.
    ticks(banner, 3); // hidden, a, b
    banner.setLinks({{"x"}, {}});
    EXPECT_EQ(ticks(banner, 2), (std::vector<Shown>{std::nullopt, BannerEntry{"x", ""}}));
}

} // namespace
} // namespace tastoria
