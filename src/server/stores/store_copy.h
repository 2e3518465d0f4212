#pragma once

#include "server/stores/counter_store.h"
#include "server/stores/release_store.h"
#include "server/stores/score_store.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Copying the scores of one store into another, as they are (state, times and bytes), and the
// releases and the online counter's visitors that are kept beside them.
namespace tastoria::server {

struct StoreCount {
    std::size_t pending = 0;
    std::size_t published = 0;

    bool operator==(const StoreCount&) const = default;
};

struct CopyReport {
    std::size_t missing = 0; // items of the source the target lacked
    std::size_t copied = 0;  // of them, written by this copy (the rest arrived meanwhile)
    std::string error;       // empty when every missing item was copied
};

struct VisitorCount {
    std::size_t source = 0; // visitors of the source seen since a time
    std::size_t held = 0;   // of them, held by the target
};

// How many scores a store holds in each state; nothing when it cannot be read.
std::optional<StoreCount> countScores(ScoreStore& store);

// Copies every score of `from` whose checksum `to` lacks, in the order `from` stored them, in
// batches of one transaction each: an interrupted copy keeps every batch it finished, and a run
// after it copies only what is still missing. Scores `to` holds already are left as they are.
// progress(done, missing) is called after each batch.
CopyReport copyMissingScores(ScoreStore& from, ScoreStore& to,
                             const std::function<void(std::size_t, std::size_t)>& progress);

// Copies every release of `from` that `to` lacks (one with the same time, version, number and
// archive name), oldest first, each in one transaction with its archive where `from` keeps one:
// the latest release stays the latest and keeps its archive. Run again, it copies only what is
// still missing.
CopyReport copyMissingReleases(ReleaseStore& from, ReleaseStore& to);

// Copies the visitors of `from` seen at sinceMs or later that `to` lacks or saw earlier, so the
// programs that hold their ids are counted by `to` without asking for new ones.
CopyReport copyRecentVisitors(CounterStore& from, CounterStore& to, std::int64_t sinceMs);

// How many scores of `from` (by checksum, in either state) `to` lacks; nothing when a store
// cannot be read.
std::optional<std::size_t> countScoresMissing(ScoreStore& from, ScoreStore& to);

// How many releases of `from` `to` lacks (see copyMissingReleases for which are the same);
// nothing when a store cannot be read.
std::optional<std::size_t> countReleasesMissing(ReleaseStore& from, ReleaseStore& to);

// How many releases a store holds; nothing when it cannot be read.
std::optional<std::size_t> countReleases(ReleaseStore& store);

// How many visitors `from` saw at sinceMs or later, and how many of them `to` holds; nothing when
// a store cannot be read.
std::optional<VisitorCount> countVisitorsHeld(CounterStore& from, CounterStore& to,
                                              std::int64_t sinceMs);

} // namespace tastoria::server
