#include "server/commands/score_lines.h"

#include "text/gbk.h"

#include <ctime>

namespace tastoria::server {

std::string describeScoreName(const ServerFileName& name) {
    return gbkToUtf8(name.name) + " / " + gbkToUtf8(name.author) + " / " + gbkToUtf8(name.category);
}

std::string localMinute(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

} // namespace tastoria::server
