/*
 * Dispatches one tastoria-server command line. The first word picks an entry of kCommands, and
 * that function gets a copy of the remaining words and both streams and decides the exit status.
 * Help, empty input and unknown words are handled here with the usage text.
 */
#include "server/commands/server_commands.h"

#include "server/commands/import_command.h"
#include "server/commands/init_command.h"
#include "server/commands/migrate_command.h"
#include "server/commands/pending_command.h"
#include "server/commands/publish_command.h"
#include "server/commands/review_commands.h"
#include "server/commands/serve_command.h"
#include "server/commands/server_usage.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>

namespace tastoria::server {

namespace {

using Command = int (*)(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// Searched in order by exact name. A new command needs an entry here and a line in the usage text.
constexpr std::pair<std::string_view, Command> kCommands[] = {
    {"init", initCommand},       {"serve", serveCommand},     {"pending", pendingCommand},
    {"approve", approveCommand}, {"reject", rejectCommand},   {"remove", removeCommand},
    {"import", importCommand},   {"migrate", migrateCommand}, {"publish", publishCommand},
};

} // namespace

int runServerCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        printServerUsage(err);
        return kExitUsage;
    }
    const std::string& name = words[0];
    auto isHelpOption = [](const std::string& word) {
        return word == "--help" || word == "-h";
    };
    // A help option anywhere wins, so "serve --port 1 -h" prints the usage to out with kExitOk and
    // runs nothing.
    if (name == "help" || std::any_of(words.begin(), words.end(), isHelpOption)) {
        printServerUsage(out);
        return kExitOk;
    }
    for (const auto& [word, command] : kCommands) {
        if (name == word) {
            return command(std::vector<std::string>(words.begin() + 1, words.end()), out, err);
        }
    }
    err << "tastoria-server: unknown command " << name << "\n";
    printServerUsage(err);
    return kExitUsage;
}

} // namespace tastoria::server
