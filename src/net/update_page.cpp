#include "net/update_page.h"

#include "text/numbers.h"
#include "text/profile.h"
#include "text/split.h"

#ifndef TASTORIA_UPDATE_NUMBER
#define TASTORIA_UPDATE_NUMBER "1000.4.16"
#endif

namespace tastoria {

std::string ownVersionText() {
    return TASTORIA_UPDATE_NUMBER;
}

UpdatePage UpdatePage::read(std::string_view bytes) {
    auto value = [bytes](std::string_view section, std::string_view key) {
        return readProfileText(bytes, section, key, "");
    };
    return {value("Update", "dna"), value("Update", "dna1"), value("Update", "rd2"),
            value("gg", "name"), value("gg", "id")};
}

double UpdatePage::offeredNumber() const {
    return textToNumber(number);
}

bool UpdatePage::isNewerThan(std::string_view ownVersion) const {
    return offeredNumber() - textToNumber(ownVersion) > 0.0000001;
}

BannerLinks UpdatePage::bannerLinks() const {
    if (bannerCaptions.empty()) {
        return {};
    }
    return {splitText(bannerCaptions, "|"), splitText(bannerTargets, "|")};
}

std::string UpdatePage::archiveUrlFrom(std::string_view serverBase) const {
    if (!archiveUrl.starts_with('/')) {
        return archiveUrl;
    }
    std::string url(serverBase);
    url += archiveUrl;
    return url;
}

} // namespace tastoria
