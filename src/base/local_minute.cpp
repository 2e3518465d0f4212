/*
 * Formats a millisecond Unix time as local "YYYY-MM-DD HH:MM" using localtime_r and strftime.
 */
#include "base/local_minute.h"

#include <ctime>

namespace tastoria {

std::string localMinuteText(std::int64_t unixMs) {
    // Integer division drops the milliseconds; 1700000000999 becomes 1700000000 seconds.
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    // strftime returns 0 when the text does not fit, which would give an empty string.
    return std::string(text, size);
}

} // namespace tastoria
