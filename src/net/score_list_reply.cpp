/*
 * Turns the score server's list reply into record strings, and converts between one record's
 * server file name and its four parts. listReplyRecords only cuts text. parseServerFileName undoes
 * serverFileName for parts that hold neither "12z10" nor ".vkb".
 */
#include "net/score_list_reply.h"

#include "text/gbk.h"
#include "text/split.h"

namespace tastoria {
namespace {

constexpr std::string_view kRecordEnd = " <br>";
constexpr std::string_view kRecordJoint = "###$###";
constexpr std::string_view kPartSeparator = "12z10";

} // namespace

std::vector<std::string> listReplyRecords(std::string_view reply) {
    // A reply with no record end holds no records, even when it has other text.
    if (findAtBoundary(reply, kRecordEnd) == std::string_view::npos) {
        return {};
    }
    std::string joined;
    // The extra eighth leaves room for the joints inserted below.
    joined.reserve(reply.size() + reply.size() / 8);
    // Each piece gets a joint in front, so the joined text starts with one and the final split
    // yields the empty first record: "a <br>b" becomes "###$###a###$###b", then "", "a" and "b".
    for (std::string_view piece : splitTextViews(reply, kRecordEnd)) {
        joined += kRecordJoint;
        joined += piece;
    }
    return splitText(joined, kRecordJoint);
}

std::optional<ServerScoreName> parseServerFileName(std::string_view record) {
    if (findIgnoringCase(record, ".vkb") == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string rest = replaceAll(record, ".vkb", "");
    std::vector<std::string> parts = splitText(rest, kPartSeparator);
    if (parts.size() < 4) {
        return std::nullopt;
    }
    return ServerScoreName{std::move(parts[0]), std::move(parts[1]), std::move(parts[2]),
                           std::move(parts[3])};
}

std::string serverFileName(const ServerScoreName& parts) {
    std::string out = parts.name;
    // The name comes first, then each further part preceded by the separator.
    for (const std::string* part : {&parts.author, &parts.category, &parts.checksum}) {
        out += kPartSeparator;
        out += *part;
    }
    return out + ".vkb";
}

} // namespace tastoria
