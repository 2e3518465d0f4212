#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// The file a download is written to, from the caller's savePath (a file-system path):
// - empty: directory + "/" + the URL's text after its last "/";
// - without any "/": directory + "/" + savePath;
// - ending in "/": savePath + the URL's text after its last "/";
// - otherwise savePath as it stands.
// The name taken from the URL is GBK and becomes UTF-8 on disk. Nothing when that name is
// empty, "." or "..", which would name a folder rather than a file.
std::optional<std::string> downloadTargetPath(std::string_view url, std::string_view savePath,
                                              std::string_view directory);

} // namespace tastoria
