/*
 * Converts between the four parts of a server score file name and their joined form, and cuts the
 * server's list reply into records. joinServerFileName glues name, author, category and checksum
 * with kServerNameSeparator and adds kServerNameExtension. readListRecord undoes that for one
 * record, listReplyRecords splits a whole reply at kListRecordEnd, and makeListReply builds such a
 * reply from file names.
 */
#include "library/server_file_name.h"

#include "text/gbk.h"
#include "text/split.h"

namespace tastoria {

namespace {
constexpr std::string_view kRecordCut = "###$###";
}

std::string joinServerFileName(const ServerFileName& parts) {
    std::string joined;
    // Reserves the exact size: three separators between the four parts, plus the extension after
    // the checksum.
    joined.reserve(parts.name.size() + parts.author.size() + parts.category.size() +
                   parts.checksum.size() + 3 * kServerNameSeparator.size() +
                   kServerNameExtension.size());
    joined.append(parts.name).append(kServerNameSeparator);
    joined.append(parts.author).append(kServerNameSeparator);
    joined.append(parts.category).append(kServerNameSeparator);
    joined.append(parts.checksum).append(kServerNameExtension);
    return joined;
}

std::vector<std::string> listReplyRecords(std::string_view reply) {
    // A reply in which findAtBoundary finds no record end yields no records at all.
    if (findAtBoundary(reply, kListRecordEnd) == std::string_view::npos) {
        return {};
    }
    std::string rejoined;
    rejoined.reserve(reply.size() + reply.size() / 8);
    for (std::string_view piece : splitTextViews(reply, kListRecordEnd)) {
        rejoined.append(kRecordCut).append(piece);
    }
    return splitText(rejoined, kRecordCut);
}

std::optional<ServerFileName> readListRecord(std::string_view record) {
    if (findIgnoringCase(record, kServerNameExtension) == std::string_view::npos) {
        return std::nullopt;
    }
    // Every occurrence of the extension is removed, then the rest is cut at the separator. Fewer
    // than four parts is no record, and any parts past the fourth are dropped.
    std::string stripped = replaceAll(record, kServerNameExtension, "");
    std::vector<std::string> parts = splitText(stripped, kServerNameSeparator);
    if (parts.size() < 4) {
        return std::nullopt;
    }
    return ServerFileName{std::move(parts[0]), std::move(parts[1]), std::move(parts[2]),
                          std::move(parts[3])};
}

// Builds a reply in the shape listReplyRecords reads: each file name followed by the record end,
// with the total size reserved in advance.
std::string makeListReply(const std::vector<std::string>& fileNames) {
    std::size_t size = 0;
    for (const std::string& name : fileNames) {
        size += name.size() + kListRecordEnd.size();
    }
    std::string reply;
    reply.reserve(size);
    for (const std::string& name : fileNames) {
        reply.append(name).append(kListRecordEnd);
    }
    return reply;
}

} // namespace tastoria
