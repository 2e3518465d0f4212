#pragma once

#include <cstdint>

namespace tastoria {

// A short message and the moment it is due (or was sent), in milliseconds from the start of a
// rendering or a recording.
struct TimedMessage {
    double ms = 0.0;
    std::uint32_t packed = 0;
};

} // namespace tastoria
