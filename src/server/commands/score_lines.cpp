/*
 * Formats a score's GBK name parts as one UTF-8 line for the commands' reports.
 */
#include "server/commands/score_lines.h"

#include "base/local_minute.h"
#include "text/gbk.h"

namespace tastoria::server {

std::string describeScoreName(const ServerFileName& name) {
    return gbkToUtf8(name.name) + " / " + gbkToUtf8(name.author) + " / " + gbkToUtf8(name.category);
}

} // namespace tastoria::server
