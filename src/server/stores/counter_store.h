#pragma once

#include "server/stores/store_answer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the online counter keeps the visitor ids it has given out and when each was last seen.
// The counter endpoints reach them only through this interface, so another store can hold them.
// Times are milliseconds since the epoch, given by the caller. Every operation is atomic, and a
// store may be shared by any number of threads. An operation that cannot reach the store says
// so (unavailable), so that a visitor is never told its id is unknown because of it.
namespace tastoria::server {

struct Visitor {
    std::string id;
    std::int64_t lastSeenMs = 0;

    bool operator==(const Visitor&) const = default;
};

class CounterStore {
public:
    virtual ~CounterStore() = default;

    // Records a new visitor id, seen at nowMs: true when stored, false when the id is stored
    // already.
    virtual StoreAnswer<bool> addVisitor(const std::string& id, std::int64_t nowMs) = 0;
    // Marks a known visitor seen at nowMs: when it was seen before that, nothing when the id is
    // unknown. Reads and writes the visitor's row only.
    virtual StoreAnswer<std::optional<std::int64_t>> markSeen(const std::string& id,
                                                              std::int64_t nowMs) = 0;
    // How many visitors were seen at sinceMs or later.
    virtual StoreAnswer<std::int64_t> countSince(std::int64_t sinceMs) = 0;
    // Forgets the visitors last seen before beforeMs, when the store can be reached.
    virtual void forgetBefore(std::int64_t beforeMs) = 0;

    // The visitors seen at sinceMs or later, in no particular order.
    virtual StoreAnswer<std::vector<Visitor>> visitors(std::int64_t sinceMs) = 0;
    // Stores visitors as they are, all of them or none (false); an id stored already keeps the
    // later of its two times.
    virtual bool restoreVisitors(const std::vector<Visitor>& visitors) = 0;
};

} // namespace tastoria::server
