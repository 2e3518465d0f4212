#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the score server names a score, and how its list reply is read.
//
// A score's server file name is name + "12z10" + author + "12z10" + category + "12z10" +
// checksum + ".vkb": the four parts as they are (GBK, no escaping). The list reply is a text of
// such names, each followed by " <br>". Clients of other installations read the list with the
// rules below, so a server must only publish names that read back as themselves.
namespace tastoria {

inline constexpr std::string_view kServerNameSeparator = "12z10";
inline constexpr std::string_view kServerNameExtension = ".vkb";
inline constexpr std::string_view kListRecordEnd = " <br>";

struct ServerFileName {
    std::string name;
    std::string author;
    std::string category;
    std::string checksum;

    bool operator==(const ServerFileName&) const = default;
};

// name + "12z10" + author + "12z10" + category + "12z10" + checksum + ".vkb".
std::string joinServerFileName(const ServerFileName& parts);

// The records of a list reply. A reply without any " <br>" has none (even when it is one file
// name). Otherwise the reply is cut at " <br>" and every piece again at "###$###", and an empty
// record comes first; a non-empty text after the last " <br>" is one more record.
std::vector<std::string> listReplyRecords(std::string_view reply);

// The parts of one record: nothing when it has no ".vkb" (any letter case) or fewer than four
// "12z10" parts once every lower-case ".vkb" is removed; parts after the fourth are ignored.
std::optional<ServerFileName> readListRecord(std::string_view record);

// The list reply for these server file names, in this order.
std::string makeListReply(const std::vector<std::string>& fileNames);

} // namespace tastoria
