#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The score server's list reply and its file names. A server file name is
// name + "12z10" + author + "12z10" + category + "12z10" + checksum + ".vkb", the parts as they
// are (GBK, no escaping). The list reply is a GBK text of records, each one server file name
// followed by " <br>".
namespace tastoria {

struct ServerScoreName {
    std::string name;
    std::string author;
    std::string category;
    std::string checksum;
};

// The records of a list reply, read as the clients always have: no records when " <br>" does
// not occur at all; otherwise the text cut at every " <br>", and every piece cut again at
// "###$###", with an empty record first. Text after the last " <br>" counts as one more record.
std::vector<std::string> listReplyRecords(std::string_view reply);

// The four parts of one record: nothing when it lacks ".vkb" (any letter case) or has fewer
// than four parts once every lower-case ".vkb" is removed and the rest is cut at "12z10".
// Parts after the fourth are ignored.
std::optional<ServerScoreName> parseServerFileName(std::string_view record);

// The server file name of a score's parts.
std::string serverFileName(const ServerScoreName& parts);

} // namespace tastoria
