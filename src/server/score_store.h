#pragma once

#include "library/server_file_name.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where a score server keeps its scores. Endpoints and administration commands reach the scores
// only through this interface, so a community that outgrows one machine can put another store
// behind it.
//
// A score is keyed by its checksum: one checksum is at most one score, pending or published.
// Every operation is atomic, and a store may be shared by any number of threads.
namespace tastoria::server {

enum class ScoreState { Pending, Published };

struct StoredScore {
    ServerFileName fileName;
    ScoreState state = ScoreState::Pending;
    std::int64_t uploadedMs = 0; // milliseconds since the epoch
};

// The outcome of adding a score.
enum class AddResult { Added, Duplicate, Failed };

struct NewScore {
    ServerFileName fileName;
    std::string bytes;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Adds a score unless its checksum is already stored (pending or published).
    virtual AddResult add(const ServerFileName& fileName, const std::string& bytes,
                          ScoreState state) = 0;
    // Adds scores in one step: all that are not duplicates, or none (every result Failed).
    virtual std::vector<AddResult> addAll(const std::vector<NewScore>& scores,
                                          ScoreState state) = 0;

    // The server file names of the scores in a state, newest first (published scores by the
    // time they were published, pending ones by the time they were uploaded).
    virtual std::vector<std::string> fileNames(ScoreState state) = 0;
    virtual std::vector<StoredScore> scores(ScoreState state) = 0;

    // The bytes of the published score with this exact server file name.
    virtual std::optional<std::string> publishedBytes(const std::string& fileName) = 0;

    // Approve publishes a pending score, reject drops a pending one, remove drops a score in
    // either state. Each gives the score it acted on, nothing when there was none.
    virtual std::optional<StoredScore> approve(const std::string& checksum) = 0;
    virtual std::optional<StoredScore> reject(const std::string& checksum) = 0;
    virtual std::optional<StoredScore> remove(const std::string& checksum) = 0;

    // A number that changes whenever the stored scores change, also by another process; equal
    // numbers mean equal contents, so a reply built from them can be kept.
    virtual std::int64_t version() = 0;
};

} // namespace tastoria::server
