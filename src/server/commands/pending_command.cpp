/*
 * Lists the store's pending scores, one line each: the checksum, the local upload minute, then the
 * UTF-8 name, author and category. It prints nothing when no score waits.
 */
#include "server/commands/pending_command.h"

#include "base/local_minute.h"
#include "server/commands/exit_status.h"
#include "server/commands/score_lines.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"

#include <ostream>

namespace tastoria::server {

int pendingCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // Takes the store's location out of args. Whatever is left must be empty, since pending takes
    // no other arguments.
    std::optional<StoreLocation> location = takeStore(args, false, err);
    if (!location || !args.empty()) {
        if (location) {
            printServerUsage(err);
        }
        return kExitUsage;
    }
    std::unique_ptr<ScoreStore> store = openStore(*location, err);
    if (!store) {
        return kExitFailed;
    }
    StoreAnswer<std::vector<StoredScore>> pending = store->scores(ScoreState::Pending);
    // A store that cannot be read fails the command, while an empty list prints nothing and still
    // gives kExitOk.
    if (pending.unavailable) {
        err << "tastoria-server: cannot read the scores of " << location->shown() << "\n";
        return kExitFailed;
    }
    for (const StoredScore& score : pending.value) {
        out << score.fileName.checksum << "  " << localMinuteText(score.uploadedMs) << "  "
            << describeScoreName(score.fileName) << "\n";
    }
    return kExitOk;
}

} // namespace tastoria::server
