/*
 * Runs a practice session on a worker thread. notePlayed stamps each note in milliseconds since
 * the start and queues it. Each loop of run feeds the queued notes to the session, advances it to
 * now, then sleeps until the session's next wake time, a second at most, or until a note or a stop
 * arrives. m_mutex guards the queue, the wake source and the active flag.
 */
#include "score/practice_driver.h"

#include <chrono>

namespace tastoria {
namespace {

// With nothing due, the practice thread still looks up this often; a played note or a stop wakes
// it at once.
constexpr auto kIdleWait = std::chrono::seconds(1);

} // namespace

PracticeDriver::PracticeDriver(WaitClock& clock) : m_clock(clock) {}

PracticeDriver::~PracticeDriver() {
    stop();
}

bool PracticeDriver::start(std::unique_ptr<PracticeSession> session) {
    stop();
    std::lock_guard lock(m_mutex);
    m_session = std::move(session);
    m_origin = m_clock.now();
    m_queue.clear();
    m_wake = std::stop_source();
    m_active = true;
    // If no thread can be created, the driver is left inactive with no session, as if it had never
    // started.
    try {
        m_thread = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    } catch (const std::system_error&) {
        m_active = false;
        m_session.reset();
        return false;
    }
    return true;
}

void PracticeDriver::notePlayed(int pitch) {
    std::lock_guard lock(m_mutex);
    if (!m_active) {
        return;
    }
    m_queue.push_back({msSinceStart(m_clock.now()), pitch});
    m_wake.request_stop();
}

void PracticeDriver::stop() {
    // The join happens without the mutex held, since run takes the mutex itself and would deadlock
    // against it.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_active = false;
    m_session.reset();
}

bool PracticeDriver::running() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

double PracticeDriver::msSinceStart(WaitClock::TimePoint at) const {
    return std::chrono::duration<double, std::milli>(at - m_origin).count();
}

void PracticeDriver::run(std::stop_token stop) {
    PracticeSession& session = *m_session;
    session.start(0.0);
    double now = 0.0;
    while (!session.ended() && !stop.stop_requested()) {
        std::vector<PlayedNote> notes;
        std::stop_source wake;
        {
            // Reading the time with the queue taken means every note queued later is stamped
            // no earlier than the time the session is advanced to.
            std::lock_guard lock(m_mutex);
            notes.swap(m_queue);
            now = msSinceStart(m_clock.now());
            // Replacing the source before the wait means any note queued from here on wakes this
            // wait, while earlier notes are already in the swapped batch.
            m_wake = std::stop_source();
            wake = m_wake;
        }
        for (const PlayedNote& note : notes) {
            session.notePlayed(note.pitch, note.ms);
        }
        session.advance(now);
        if (session.ended()) {
            break;
        }
        WaitClock::TimePoint deadline = m_clock.now() + kIdleWait;
        if (std::optional<double> wakeMs = session.nextWakeMs()) {
            const auto due = m_origin + std::chrono::duration_cast<WaitClock::Duration>(
                                            std::chrono::duration<double, std::milli>(*wakeMs));
            deadline = std::min(deadline, due);
        }
        // A stop request on the thread is forwarded to the wake source, so a single wait ends on
        // either a note or a stop.
        std::stop_callback wakeOnStop(stop, [wake]() mutable { wake.request_stop(); });
        m_clock.waitUntil(deadline, wake.get_token());
    }
    if (!session.ended()) {
        session.stop(msSinceStart(m_clock.now()));
    }
    std::lock_guard lock(m_mutex);
    m_active = false;
}

} // namespace tastoria
