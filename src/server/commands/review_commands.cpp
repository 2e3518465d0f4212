/*
 * Applies approve, reject or remove to each checksum on the command line through one shared loop,
 * with each command supplying its store call and its two messages. Every checksum is tried even
 * after another fails. Any failure makes the whole command give kExitFailed.
 */
#include "server/commands/review_commands.h"

#include "server/commands/exit_status.h"
#include "server/commands/score_lines.h"
#include "server/commands/store_arguments.h"

#include <functional>
#include <ostream>
#include <utility>

namespace tastoria::server {

namespace {

// One change per checksum, each reported.
int checksumCommand(
    std::vector<std::string> args, std::ostream& out, std::ostream& err,
    const std::function<StoreAnswer<std::optional<StoredScore>>(ScoreStore&, const std::string&)>&
        change,
    const char* done, const char* missing) {
    int status = kExitOk;
    // storeAndItems opens the store and sets status itself when it cannot. The checksums iterated
    // below are args as storeAndItems leaves them.
    std::unique_ptr<ScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
    for (const std::string& checksum : args) {
        StoreAnswer<std::optional<StoredScore>> score = change(*store, checksum);
        if (score.value) {
            out << done << " " << checksum << "  " << describeScoreName(score.value->fileName)
                << "\n";
            continue;
        }
        // An unreachable store and a checksum that matches nothing both fail, but each gets its
        // own message in err.
        status = kExitFailed;
        if (score.unavailable) {
            err << "tastoria-server: the store could not be reached; " << checksum
                << " is unchanged\n";
        } else {
            err << "tastoria-server: " << missing << " " << checksum << "\n";
        }
    }
    return status;
}

} // namespace

// approve and reject share the "missing" message; remove's message leaves out "pending".
int approveCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    return checksumCommand(
        std::move(args), out, err,
        [](ScoreStore& store, const std::string& sum) { return store.approve(sum); }, "approved",
        "no pending score with checksum");
}

int rejectCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    return checksumCommand(
        std::move(args), out, err,
        [](ScoreStore& store, const std::string& sum) { return store.reject(sum); }, "rejected",
        "no pending score with checksum");
}

int removeCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    return checksumCommand(
        std::move(args), out, err,
        [](ScoreStore& store, const std::string& sum) { return store.remove(sum); }, "removed",
        "no score with checksum");
}

} // namespace tastoria::server
