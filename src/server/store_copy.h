#pragma once

#include "server/score_store.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Copying the scores of one store into another, as they are: state, times and bytes.
namespace tastoria::server {

struct StoreCount {
    std::size_t pending = 0;
    std::size_t published = 0;

    bool operator==(const StoreCount&) const = default;
};

struct CopyReport {
    std::size_t missing = 0; // scores of the source the target lacked
    std::size_t copied = 0;  // of them, written by this copy (the rest arrived meanwhile)
    std::string error;       // empty when every missing score was copied
};

// How many scores a store holds in each state; nothing when it cannot be read.
std::optional<StoreCount> countScores(ScoreStore& store);

// Copies every score of `from` whose checksum `to` lacks, in the order `from` stored them, in
// batches of one transaction each: an interrupted copy keeps every batch it finished, and a run
// after it copies only what is still missing. Scores `to` holds already are left as they are.
// progress(done, missing) is called after each batch.
CopyReport copyMissingScores(ScoreStore& from, ScoreStore& to,
                             const std::function<void(std::size_t, std::size_t)>& progress);

} // namespace tastoria::server
