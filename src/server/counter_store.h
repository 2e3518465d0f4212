#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the online counter keeps the visitor ids it has given out and when each was last seen.
// The counter endpoints reach them only through this interface, so another store can hold them.
// Times are milliseconds since the epoch, given by the caller. Every operation is atomic, and a
// store may be shared by any number of threads.
namespace tastoria::server {

class CounterStore {
public:
    virtual ~CounterStore() = default;

    // Records a new visitor id, seen at nowMs. False when it cannot be stored (also when the id
    // is stored already).
    virtual bool addVisitor(const std::string& id, std::int64_t nowMs) = 0;
    // Marks a known visitor seen at nowMs and counts the visitors seen at sinceMs or later, this
    // one included. Nothing when the id is unknown.
    virtual std::optional<std::int64_t> seenAndCount(const std::string& id, std::int64_t nowMs,
                                                     std::int64_t sinceMs) = 0;
    // Forgets the visitors last seen before beforeMs.
    virtual void forgetBefore(std::int64_t beforeMs) = 0;
};

} // namespace tastoria::server
