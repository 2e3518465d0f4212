/*
 * Picks the download's file by the shape of savePath, taking a name from the URL only when
 * savePath is empty or ends in a folder separator.
 */
#include "net/download_target.h"

#include "net/url_parts.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

// The last URL segment is converted from GBK before the folder-naming check.
std::optional<std::string> nameFromUrl(std::string_view url) {
    std::string name = gbkToUtf8(lastSegmentOf(url));
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

} // namespace

std::optional<std::string> downloadTargetPath(std::string_view url, std::string_view savePath,
                                              std::string_view directory) {
    if (savePath.empty() || savePath.back() == '/') {
        std::optional<std::string> name = nameFromUrl(url);
        if (!name) {
            return std::nullopt;
        }
        std::string folder =
            savePath.empty() ? std::string(directory) + "/" : std::string(savePath);
        return folder + *name;
    }
    // Example: savePath "a.vkb" with directory "/data" gives "/data/a.vkb"; "x/a.vkb" is returned
    // as it stands.
    if (savePath.find('/') == std::string_view::npos) {
        return std::string(directory) + "/" + std::string(savePath);
    }
    return std::string(savePath);
}

} // namespace tastoria
