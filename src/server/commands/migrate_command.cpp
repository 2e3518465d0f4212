/*
 * Runs migrate, which takes a target store from the store option or the environment and one source
 * path. It opens the source locked and creates the target. It then copies scores, releases and
 * recent visitors in that order. A score failure stops the run at once, and a release failure
 * skips the visitor copy. Each failure message asks for another run. Finally checkEveryRecordHeld
 * recounts both stores, and that recount sets the exit status.
 */
#include "server/commands/migrate_command.h"

#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"
#include "server/endpoints/online_counter_server.h"
#include "server/stores/store_copy.h"
#include "server/stores/system_time.h"

#include <chrono>
#include <ostream>

namespace tastoria::server {

namespace {

void printCount(std::ostream& out, const std::string& shown, const StoreCount& count) {
    out << shown << ": " << count.pending << " pending, " << count.published << " published\n";
}

// The end report of migrate: the counts of both stores, then whether the target holds every
// score, release and recent visitor of the source. The target may hold more (another
// community's scores, uploads made since), so the counts need not be equal.
bool checkEveryRecordHeld(OpenedStore& from, OpenedStore& to, const std::string& fromShown,
                          const std::string& toShown, std::int64_t visitorsSince, std::ostream& out,
                          std::ostream& err) {
    // All seven counts are optional; an empty one means that store could not be counted.
    std::optional<StoreCount> sourceCount = countScores(*from.store);
    std::optional<StoreCount> targetCount = countScores(*to.store);
    std::optional<std::size_t> sourceReleases = countReleases(*from.releases);
    std::optional<std::size_t> targetReleases = countReleases(*to.releases);
    std::optional<std::size_t> scoresMissing = countScoresMissing(*from.store, *to.store);
    std::optional<std::size_t> releasesMissing = countReleasesMissing(*from.releases, *to.releases);
    std::optional<VisitorCount> visitors =
        countVisitorsHeld(*from.counter, *to.counter, visitorsSince);
    // Source failures are reported first. A failure in any count that involves the target,
    // including the missing counts, names the target.
    if (!sourceCount || !sourceReleases) {
        err << "tastoria-server: cannot count what " << fromShown << " holds\n";
        return false;
    }
    if (!targetCount || !targetReleases || !scoresMissing || !releasesMissing || !visitors) {
        err << "tastoria-server: cannot count what " << toShown << " holds\n";
        return false;
    }
    printCount(out, fromShown, *sourceCount);
    printCount(out, toShown, *targetCount);
    out << fromShown << ": " << *sourceReleases << " releases, " << visitors->source
        << " visitors seen in the last day\n"
        << toShown << ": " << *targetReleases << " releases, " << visitors->held
        << " of those visitors\n";
    // For example, 40 visitors seen at the source and 37 held by the target leave 3 missing.
    const std::size_t visitorsMissing = visitors->source - visitors->held;
    // Any shortfall fails the command, even when every copy step reported success.
    if (*scoresMissing > 0 || *releasesMissing > 0 || visitorsMissing > 0) {
        err << "tastoria-server: " << toShown << " still lacks " << *scoresMissing << " scores, "
            << *releasesMissing << " releases and " << visitorsMissing << " visitors of "
            << fromShown << "; run migrate again\n";
        return false;
    }
    out << toShown << " holds every score, release and recent visitor of " << fromShown << "\n";
    return true;
}

} // namespace

// Copies a store (a data folder) into another (a database): the scores, printing their progress
// at most once a second, then the releases and the recent visitors; then compares the counts of
// both.
int migrateCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // When the option gives an empty location, the location comes from the environment.
    std::optional<StoreLocation> target = takeStoreOption(args);
    if (target && target->empty()) {
        target = storeFromEnvironment();
    }
    // Exactly one positional argument, the source, is allowed, and it must not look like an
    // option. A missing or still empty target is a usage error.
    if (!target || target->empty() || args.size() != 1 || args[0].starts_with("--")) {
        printServerUsage(err);
        return kExitUsage;
    }
    StoreLocation source(args[0]);
    // Locked, so that no server takes uploads into the folder while it is copied.
    OpenedStore from = source.openLocked();
    if (!from.store) {
        err << "tastoria-server: " << from.error << "\n";
        return kExitFailed;
    }
    // The target is made with create, the same call init uses.
    OpenedStore to = target->create();
    if (!to.store) {
        err << "tastoria-server: " << to.error << "\n";
        return kExitFailed;
    }
    using Clock = std::chrono::steady_clock;
    // This starts at the clock's epoch, so the first progress call normally prints at once.
    Clock::time_point lastReport;
    CopyReport scores =
        copyMissingScores(*from.store, *to.store, [&](std::size_t done, std::size_t missing) {
            // The final call (done == missing) always prints, so the last count is never lost to
            // the one-second throttle.
            if (done == missing || Clock::now() - lastReport >= std::chrono::seconds(1)) {
                out << "copied " << done << " of " << missing << " scores\n" << std::flush;
                lastReport = Clock::now();
            }
        });
    // A score error stops the run before releases and visitors, and reports how many scores were
    // already copied.
    if (!scores.error.empty()) {
        err << "tastoria-server: " << scores.error << "; " << scores.copied
            << " scores were copied, run migrate again to copy the rest\n";
        return kExitFailed;
    }
    CopyReport releases = copyMissingReleases(*from.releases, *to.releases);
    // Release progress is shown only when there was something to copy or an error occurred.
    if (releases.missing > 0 || !releases.error.empty()) {
        out << "copied " << releases.copied << " of " << releases.missing << " releases\n";
    }
    // Visitors count as recent if they were seen within the counter's forget window before now.
    // The same cutoff goes to the final check, so both use one boundary.
    const std::int64_t visitorsSince = systemMs() - OnlineCounterServer::kForgetAfter.count();
    // After a release error the visitor copy is skipped, leaving an empty report.
    CopyReport visitors = releases.error.empty()
                              ? copyRecentVisitors(*from.counter, *to.counter, visitorsSince)
                              : CopyReport{};
    if (visitors.missing > 0) {
        out << "copied " << visitors.copied << " of " << visitors.missing << " visitors\n";
    }
    // A release error is reported before a visitor error. Either one ends the run before the final
    // check.
    for (const std::string& error : {releases.error, visitors.error}) {
        if (!error.empty()) {
            err << "tastoria-server: " << error << "; run migrate again to copy the rest\n";
            return kExitFailed;
        }
    }
    // When nothing was missing anywhere, the target was already complete; the check below still
    // runs to confirm it.
    if (scores.missing == 0 && releases.missing == 0 && visitors.missing == 0) {
        out << "nothing to copy: " << target->shown() << " holds every score, release and "
            << "recent visitor of " << source.shown() << "\n";
    }
    // The exit status rests on the recount, not on the copy reports.
    return checkEveryRecordHeld(from, to, source.shown(), target->shown(), visitorsSince, out, err)
               ? kExitOk
               : kExitFailed;
}

} // namespace tastoria::server
