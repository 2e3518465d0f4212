#pragma once

// What a store answers: the value, or that it could not answer at all because its database is
// unreachable or failing. Callers report that as "try again later", never as "none" or "empty".
namespace tastoria::server {

template <typename T> struct StoreAnswer {
    T value{};
    bool unavailable = false;

    static StoreAnswer failed() { return StoreAnswer{T{}, true}; }
};

} // namespace tastoria::server
