/*
 * A Lease takes and gives back shares of a BodyBudget with a lock-free compare-and-swap loop, so
 * concurrent requests never together pass the limit.
 */
#include "server/http/body_budget.h"

namespace tastoria::server {

bool BodyBudget::Lease::take(BodyBudget& budget, std::size_t bytes) {
    if (m_budget != nullptr && m_budget != &budget) {
        return false;
    }
    std::size_t held = budget.m_held.load();
    do {
        // The test is written as held > limit - bytes so the sum cannot overflow.
        if (bytes > budget.m_limit || held > budget.m_limit - bytes) {
            return false;
        }
    } while (!budget.m_held.compare_exchange_weak(held, held + bytes));
    m_budget = &budget;
    m_bytes += bytes;
    return true;
}

void BodyBudget::Lease::release() {
    if (m_budget != nullptr && m_bytes > 0) {
        m_budget->m_held -= m_bytes;
    }
    m_budget = nullptr;
    m_bytes = 0;
}

} // namespace tastoria::server
