/*
 * Compares two stores and copies into the target what it lacks: scores by checksum, releases by
 * sameRelease, visitors by id and last-seen time. Each function reads both sides first and turns
 * any unavailable read into an error or nothing. It then writes only the difference, so a run
 * after an interruption copies only what is still missing. Scores are read from the source as
 * pages of records and restored in batches, and visitors are restored in fixed-size batches.
 */
#include "server/stores/store_copy.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tastoria::server {

namespace {

// Scores read and written in one step: a few megabytes of score files at most.
constexpr std::size_t kBatch = 500;
// Visitors written in one step.
constexpr std::size_t kVisitorBatch = 5000;

// The release id is not compared, so a release that the target keeps under another id still counts
// as present.
bool sameRelease(const Release& a, const Release& b) {
    return a.publishedMs == b.publishedMs && a.version == b.version && a.number == b.number &&
           a.archiveName == b.archiveName;
}

// The visitors of a store seen at sinceMs or later, by id; nothing when it cannot be read.
std::optional<std::unordered_map<std::string, std::int64_t>> visitorsOf(CounterStore& store,
                                                                        std::int64_t sinceMs) {
    StoreAnswer<std::vector<Visitor>> visitors = store.visitors(sinceMs);
    if (visitors.unavailable) {
        return std::nullopt;
    }
    std::unordered_map<std::string, std::int64_t> byId;
    for (const Visitor& visitor : visitors.value) {
        // emplace keeps the first time when the source lists one id twice.
        byId.emplace(visitor.id, visitor.lastSeenMs);
    }
    return byId;
}

// The checksums of a store's scores in both states; nothing when it cannot be read.
std::optional<std::unordered_set<std::string>> checksumsOf(ScoreStore& store) {
    std::unordered_set<std::string> checksums;
    // One unreadable state makes the whole answer nothing, so a partial set is never taken for the
    // full one.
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
        // present is checked first: a target that cannot be read is reported as such even when the
        // source cannot be read either.
        report.error = present ? "cannot read the scores to copy" : "cannot read the target";
        return report;
    }
    for (const std::string& checksum : *wanted) {
        // missing counts the checksums that only the source holds; the loop below stops once that
        // many have been sent.
        report.missing += present->contains(checksum) ? 0 : 1;
    }
    std::int64_t next = 0;
    std::size_t done = 0;
    // The source is paged by the cursor each page returns, starting at 0. Example: the source
    // holds 1200 scores and the target 300 of them, so missing is 900; pages of 500 are read until
    // 900 have been sent, or until an empty page ends the source.
    while (done < report.missing) {
        StoreAnswer<RecordPage> page = from.records(next, kBatch);
        if (page.unavailable) {
            report.error = "cannot read the scores to copy";
            return report;
        }
        if (page.value.records.empty()) {
            break;
        }
        // The cursor moves on before the filter, so a page whose scores the target all holds is
        // passed over without being read again.
        next = page.value.next;
        std::vector<ScoreRecord> batch;
        for (ScoreRecord& record : page.value.records) {
            if (!present->contains(record.fileName.checksum)) {
                batch.push_back(std::move(record));
            }
        }
        if (batch.empty()) {
            continue;
        }
        StoreAnswer<std::size_t> stored = to.restore(batch);
        if (stored.unavailable) {
            report.error = "cannot write to the target";
            return report;
        }
        // copied adds what the target reports writing, which can be fewer than the batch when
        // scores arrived meanwhile; done adds the whole batch, so progress still reaches missing.
        report.copied += stored.value;
        done += batch.size();
        progress(done, report.missing);
    }
    return report;
}

CopyReport copyMissingReleases(ReleaseStore& from, ReleaseStore& to) {
    CopyReport report;
    StoreAnswer<std::vector<Release>> wanted = from.releases();
    StoreAnswer<std::vector<Release>> present = to.releases();
    if (wanted.unavailable || present.unavailable) {
        report.error = present.unavailable ? "cannot read the target's releases"
                                           : "cannot read the releases to copy";
        return report;
    }
    std::vector<const Release*> missing;
    for (const Release& release : wanted.value) {
        auto same = [&](const Release& stored) {
            return sameRelease(stored, release);
        };
        // Each source release is checked against every target release, and missing keeps the
        // source's order.
        if (std::none_of(present.value.begin(), present.value.end(), same)) {
            missing.push_back(&release);
        }
    }
    report.missing = missing.size();
    for (const Release* release : missing) {
        StoreAnswer<std::optional<std::string>> archive = from.archive(release->id);
        if (archive.unavailable) {
            report.error = "cannot read the archive of a release to copy";
            return report;
        }
        // archive.value is empty where the source keeps no archive for this release and is passed
        // on as it is; copied counts only the releases the target reports storing.
        StoreAnswer<bool> stored = to.restore(*release, archive.value);
        if (stored.unavailable) {
            report.error = "cannot write a release to the target";
            return report;
        }
        report.copied += stored.value ? 1 : 0;
    }
    return report;
}

CopyReport copyRecentVisitors(CounterStore& from, CounterStore& to, std::int64_t sinceMs) {
    CopyReport report;
    auto wanted = visitorsOf(from, sinceMs);
    auto present = visitorsOf(to, sinceMs);
    if (!wanted || !present) {
        report.error = present ? "cannot read the visitors to copy" : "cannot read the target";
        return report;
    }
    std::vector<Visitor> missing;
    for (const auto& [id, lastSeenMs] : *wanted) {
        auto held = present->find(id);
        // A visitor is copied when the target lacks its id or last saw it earlier: source 2000 and
        // target 1500 copies it, while a target at 2000 or later does not.
        if (held == present->end() || held->second < lastSeenMs) {
            missing.push_back({id, lastSeenMs});
        }
    }
    report.missing = missing.size();
    // Batches of kVisitorBatch: 12000 missing visitors go as 5000, 5000 and 2000, and a failed
    // batch ends the copy with the earlier batches already written.
    for (std::size_t first = 0; first < missing.size(); first += kVisitorBatch) {
        std::vector<Visitor> batch(missing.begin() + static_cast<std::ptrdiff_t>(first),
                                   missing.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                         missing.size(), first + kVisitorBatch)));
        if (!to.restoreVisitors(batch)) {
            report.error = "cannot write the visitors to the target";
            return report;
        }
        // copied counts whole batches, since restoreVisitors answers only success or failure.
        report.copied += batch.size();
    }
    return report;
}

std::optional<std::size_t> countScoresMissing(ScoreStore& from, ScoreStore& to) {
    std::optional<std::unordered_set<std::string>> wanted = checksumsOf(from);
    std::optional<std::unordered_set<std::string>> present = checksumsOf(to);
    if (!wanted || !present) {
        return std::nullopt;
    }
    // Reads the same checksum sets as copyMissingScores, so on unchanged stores it gives that
    // function's missing.
    return static_cast<std::size_t>(
        std::count_if(wanted->begin(), wanted->end(),
                      [&](const std::string& checksum) { return !present->contains(checksum); }));
}

std::optional<std::size_t> countReleasesMissing(ReleaseStore& from, ReleaseStore& to) {
    StoreAnswer<std::vector<Release>> wanted = from.releases();
    StoreAnswer<std::vector<Release>> present = to.releases();
    if (wanted.unavailable || present.unavailable) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(
        std::count_if(wanted.value.begin(), wanted.value.end(), [&](const Release& release) {
            return std::none_of(
                present.value.begin(), present.value.end(),
                [&](const Release& stored) { return sameRelease(stored, release); });
        }));
}

std::optional<std::size_t> countReleases(ReleaseStore& store) {
    StoreAnswer<std::vector<Release>> releases = store.releases();
    if (releases.unavailable) {
        return std::nullopt;
    }
    return releases.value.size();
}

std::optional<VisitorCount> countVisitorsHeld(CounterStore& from, CounterStore& to,
                                              std::int64_t sinceMs) {
    auto wanted = visitorsOf(from, sinceMs);
    auto present = visitorsOf(to, sinceMs);
    if (!wanted || !present) {
        return std::nullopt;
    }
    VisitorCount count{wanted->size(), 0};
    for (const auto& visitor : *wanted) {
        // held counts any id the target holds, whatever time it last saw it, so a visitor that
        // copyRecentVisitors would still refresh counts as held.
        count.held += present->contains(visitor.first) ? 1 : 0;
    }
    return count;
}

} // namespace tastoria::server
