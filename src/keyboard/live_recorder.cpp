/*
 * The recorder keeps timed strikes. start clears the buffer, sets the limits and notes the start
 * time, and struck appends strikes in milliseconds since that start. When a strike does not fit,
 * recording turns off, the limit flag is set, and the full handler runs after the lock is
 * released. stop hands over a copy and empties the buffer.
 */
#include "keyboard/live_recorder.h"

#include <chrono>

namespace tastoria {
namespace {

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

LiveRecorder::LiveRecorder() : LiveRecorder(steadyMs) {}

LiveRecorder::LiveRecorder(Clock clock) : m_clock(std::move(clock)) {}

void LiveRecorder::start(RecordingLimits limits) {
    std::lock_guard lock(m_mutex);
    m_strikes.clear();
    m_limits = limits;
    m_reachedLimit.store(false, std::memory_order_release);
    m_startMs = m_clock();
    m_on.store(true, std::memory_order_release);
}

std::vector<RecordedStrike> LiveRecorder::stop() {
    std::lock_guard lock(m_mutex);
    m_on.store(false, std::memory_order_release);
    std::vector<RecordedStrike> strikes(m_strikes.begin(), m_strikes.end());
    m_strikes.clear();
    return strikes;
}

void LiveRecorder::struck(const LiveStrike& strike) {
    // This is a fast path without the lock. m_on is checked again under the lock, since stop may
    // have run in between.
    if (!m_on.load(std::memory_order_acquire)) {
        return;
    }
    // The clock is read before locking, so waiting for the lock does not delay the timestamp.
    const double now = m_clock();
    {
        std::lock_guard lock(m_mutex);
        if (!m_on.load(std::memory_order_relaxed)) {
            return;
        }
        const double ms = now - m_startMs;
        // The first strike is always kept. A later one is kept while the count is below
        // mostStrikes and it falls within longestMs of the first strike, not of start().
        if (m_strikes.empty() || (m_strikes.size() < m_limits.mostStrikes &&
                                  ms - m_strikes.front().ms <= m_limits.longestMs)) {
            m_strikes.push_back({ms, strike});
            return;
        }
        m_on.store(false, std::memory_order_release);
        m_reachedLimit.store(true, std::memory_order_release);
    }
    if (m_full) {
        m_full();
    }
}

} // namespace tastoria
