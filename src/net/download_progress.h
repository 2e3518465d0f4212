#pragma once

#include <cstdint>
#include <functional>

namespace tastoria {

// The progress of a download, reported on the download's own worker thread: total length in
// bytes, bytes received so far, percent done (whole number), speed in KB per second.
using DownloadProgress =
    std::function<void(std::int64_t total, std::int64_t received, int percent, int speed)>;

// The end of a download, on its worker thread (also when shutdown() stopped it): true when the
// whole file is in place.
using DownloadFinished = std::function<void(bool complete)>;

} // namespace tastoria
