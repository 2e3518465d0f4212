#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// The update page: an INI text (GBK) that the update server serves at kUpdatePagePath and the
// program keeps as "Update.ini" in the data directory. Section "Update" holds the offered
// version: "dna" the text shown to the user (empty: the check failed), "dna1" its number, "rd2"
// the URL of the update archive; section "gg" the link banner's captions ("name") and targets
// ("id"), each list separated by "|". A missing section or key reads as an empty text.
inline constexpr std::string_view kUpdatePagePath = "/RJ/wolnt/Update.htm";

// The program's own version as the update check compares it ("1000.4.16", which reads as
// 1000.4). A build may set another with -DTASTORIA_UPDATE_NUMBER, so that a release made to be
// published as number N no longer takes the update to N once it runs.
std::string ownVersionText();

// The link banner's entries, matched by position: captions (GBK) and their targets (URLs).
struct BannerLinks {
    std::vector<std::string> captions;
    std::vector<std::string> targets;
    bool operator==(const BannerLinks&) const = default;
};

struct UpdatePage {
    std::string version;        // "dna"
    std::string number;         // "dna1" as written
    std::string archiveUrl;     // "rd2"
    std::string bannerCaptions; // "gg" / "name"
    std::string bannerTargets;  // "gg" / "id"

    static UpdatePage read(std::string_view bytes);

    // No version: no reply, an empty page or not an update page.
    bool failed() const { return version.empty(); }
    // "dna1" as a number (see textToNumber); 0 when it is missing.
    double offeredNumber() const;
    // True when "dna1" exceeds the number of ownVersion by more than 0.0000001.
    bool isNewerThan(std::string_view ownVersion) const;
    // The banner's entries when "name" holds any; empty lists otherwise (the banner keeps its
    // own then). Both lists are cut at every "|" at GBK character boundaries.
    BannerLinks bannerLinks() const;
    bool hasBannerLinks() const { return !bannerCaptions.empty(); }

    // The archive's URL for a download, "rd2" resolved against the address of the page it came
    // from (pageUrl, "http://host:port/RJ/wolnt/Update.htm"): a path ("/u/a.zip") or a relative
    // reference ("a.zip") names a file on the page's own server; an address is taken when it is
    // an "https://" address, or an "http://" one on the page's own server (same scheme, host and
    // port). Nothing for every other "rd2" (empty, another server over plain http, another
    // scheme): the program downloads no archive from there.
    std::optional<std::string> archiveUrlFrom(std::string_view pageUrl) const;
};

} // namespace tastoria
