/*
 * Copies scores from one ScoreStore to another by checksum. It first collects the checksums of
 * both stores in both states and counts the source's scores the target lacks. It then pages
 * through the source's records kBatch at a time and restores only the records whose checksums were
 * absent, reporting progress after each batch written. countScores simply sizes the two state
 * lists of one store.
 */
#include "server/store_copy.h"

#include <unordered_set>

namespace tastoria::server {

namespace {

// Scores read and written in one step: a few megabytes of score files at most.
constexpr std::size_t kBatch = 500;

// The checksums of a store's scores in both states; nothing when it cannot be read.
std::optional<std::unordered_set<std::string>> checksumsOf(ScoreStore& store) {
    // Both states are gathered, so a score present in the target in either state is never copied
    // again.
    std::unordered_set<std::string> checksums;
    for (ScoreState state : {ScoreState::Pending, ScoreState::Published}) {
        StoreAnswer<std::vector<StoredScore>> scores = store.scores(state);
        if (scores.unavailable) {
            return std::nullopt;
        }
        for (const StoredScore& score : scores.value) {
            checksums.insert(score.fileName.checksum);
        }
    }
    return checksums;
}

} // namespace

// The two states are read by separate calls, so a score that changes state between them can be
// counted twice or not at all.
std::optional<StoreCount> countScores(ScoreStore& store) {
    StoreAnswer<std::vector<StoredScore>> pending = store.scores(ScoreState::Pending);
    StoreAnswer<std::vector<StoredScore>> published = store.scores(ScoreState::Published);
    if (pending.unavailable || published.unavailable) {
        return std::nullopt;
    }
    return StoreCount{pending.value.size(), published.value.size()};
}

CopyReport copyMissingScores(ScoreStore& from, ScoreStore& to,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
    CopyReport report;
    std::optional<std::unordered_set<std::string>> present = checksumsOf(to);
    std::optional<std::unordered_set<std::string>> wanted = checksumsOf(from);
    if (!present || !wanted) {
        // When the target was read, the failure was the source's; otherwise the target's message
        // is used.
        report.error = present ? "cannot read the scores to copy" : "cannot read the target";
        return report;
    }
    // missing is fixed here; scores the target gains later still count in it.
    for (const std::string& checksum : *wanted) {
        report.missing += present->contains(checksum) ? 0 : 1;
    }
    std::int64_t next = 0;
    std::size_t done = 0;
    // done counts the records sent, not stored.value, so it reaches missing even when some arrived
    // in the target meanwhile. For example, with 1200 missing, batches of 500, 500 and 200 bring
    // done to 1200 and the loop ends.
    while (done < report.missing) {
        StoreAnswer<RecordPage> page = from.records(next, kBatch);
        if (page.unavailable) {
            report.error = "cannot read the scores to copy";
            return report;
        }
        if (page.value.records.empty()) {
            // An exhausted source ends the copy even when done is below missing, for example when
            // the source lost scores after they were counted.
            break;
        }
        next = page.value.next;
        std::vector<ScoreRecord> batch;
        for (ScoreRecord& record : page.value.records) {
            if (!present->contains(record.fileName.checksum)) {
                batch.push_back(std::move(record));
            }
        }
        if (batch.empty()) {
            // A page whose records are all present already still moves the cursor forward through
            // next.
            continue;
        }
        StoreAnswer<std::size_t> stored = to.restore(batch);
        if (stored.unavailable) {
            report.error = "cannot write to the target";
            return report;
        }
        // stored.value can be smaller than the batch when the target already held some of its
        // scores; copied counts only the scores this run wrote.
        report.copied += stored.value;
        done += batch.size();
        progress(done, report.missing);
    }
    return report;
}

} // namespace tastoria::server
