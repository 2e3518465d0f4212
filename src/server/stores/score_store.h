#pragma once

#include "library/server_file_name.h"
#include "server/stores/store_answer.h"

#include <cstddef>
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

// A score with everything a store holds of it, to copy it from one store to another as it is.
struct ScoreRecord {
    ServerFileName fileName;
    ScoreState state = ScoreState::Pending;
    std::int64_t uploadedMs = 0;
    std::optional<std::int64_t> publishedMs; // set for published scores
    std::string bytes;

    bool operator==(const ScoreRecord&) const = default;
};

// Records in the order they were stored, and where the next page starts.
struct RecordPage {
    std::vector<ScoreRecord> records;
    std::int64_t next = 0;
};

// The outcome of adding a score; Failed when the store could not take it.
enum class AddResult { Added, Duplicate, Failed };

struct NewScore {
    ServerFileName fileName;
    std::string bytes;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Adds a score unless its checksum is already stored (pending or published). Added means
    // the score is stored for good: it survives the server's process and the machine.
    virtual AddResult add(const ServerFileName& fileName, const std::string& bytes,
                          ScoreState state) = 0;
    // Adds scores in one step: all that are not duplicates, or none (every result Failed).
    virtual std::vector<AddResult> addAll(const std::vector<NewScore>& scores,
                                          ScoreState state) = 0;

    // The server file names of the scores in a state, newest first (published scores by the
    // time they were published, pending ones by the time they were uploaded).
    virtual StoreAnswer<std::vector<std::string>> fileNames(ScoreState state) = 0;
    virtual StoreAnswer<std::vector<StoredScore>> scores(ScoreState state) = 0;

    // The bytes of the published score with this exact server file name; nothing when there is
    // no such score.
    virtual StoreAnswer<std::optional<std::string>> publishedBytes(const std::string& fileName) = 0;

    // Approve publishes a pending score, reject drops a pending one, remove drops a score in
    // either state. Each gives the score it acted on, nothing when there was none.
    virtual StoreAnswer<std::optional<StoredScore>> approve(const std::string& checksum) = 0;
    virtual StoreAnswer<std::optional<StoredScore>> reject(const std::string& checksum) = 0;
    virtual StoreAnswer<std::optional<StoredScore>> remove(const std::string& checksum) = 0;

    // A number that changes whenever the stored scores change, also by another process; equal
    // numbers mean equal contents, so a reply built from them can be kept. -1 when the store
    // cannot be read.
    virtual std::int64_t version() = 0;

    // Up to limit records, in the order they were stored, from position `from` on (0: the
    // first); the page's `next` is where the following page starts.
    virtual StoreAnswer<RecordPage> records(std::int64_t from, std::size_t limit) = 0;
    // Stores records as they are, times and state included, skipping any whose checksum is
    // stored already: all of them or none. Gives how many were stored.
    virtual StoreAnswer<std::size_t> restore(const std::vector<ScoreRecord>& records) = 0;
};

} // namespace tastoria::server
