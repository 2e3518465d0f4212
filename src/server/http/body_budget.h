#pragma once

#include <atomic>
#include <cstddef>

// The memory that request bodies may hold across all connections at once. A request takes its
// share before its body is read (the declared length, or each piece of a chunked body as it
// grows), keeps it while its endpoint runs and gives it back when it is answered; a request that
// would pass the budget is refused at once, so a crowd of large uploads cannot take the server's
// memory. Shared by the connection threads.
namespace tastoria::server {

class BodyBudget {
public:
    explicit BodyBudget(std::size_t limit) : m_limit(limit) {}
    BodyBudget(const BodyBudget&) = delete;
    BodyBudget& operator=(const BodyBudget&) = delete;

    // One request's share, given back when it goes.
    class Lease {
    public:
        Lease() = default;
        ~Lease() { release(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Takes bytes more of budget; false, taking nothing, when that would pass the budget.
        bool take(BodyBudget& budget, std::size_t bytes);
        void release();
        std::size_t bytes() const { return m_bytes; }

    private:
        BodyBudget* m_budget = nullptr;
        std::size_t m_bytes = 0;
    };

    std::size_t limit() const { return m_limit; }
    // What the requests hold now.
    std::size_t held() const { return m_held.load(); }

private:
    const std::size_t m_limit;
    std::atomic<std::size_t> m_held = 0;
};

} // namespace tastoria::server
