#pragma once

#include "score/practice_session.h"
#include "score/wait_clock.h"

#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tastoria {

// Runs a PracticeSession on a thread of its own, on the player's clock: it waits for the
// session's next deadline or for a played note, whichever comes first, so the key path never
// grades, lights or clicks itself.
//
// Threads: start, stop and the destructor on one thread (the GUI thread); notePlayed from any
// thread (the key path, a MIDI input's thread): it reads the clock, queues the note and wakes the
// practice thread, and never waits for it. The session's listener is called on the practice
// thread only.
class PracticeDriver {
public:
    explicit PracticeDriver(WaitClock& clock);
    ~PracticeDriver();

    PracticeDriver(const PracticeDriver&) = delete;
    PracticeDriver& operator=(const PracticeDriver&) = delete;

    // Stops a practice under way, then starts session at the clock's now. False when no thread
    // could be started.
    bool start(std::unique_ptr<PracticeSession> session);

    // A note-on with a velocity above 0, stamped with the clock's now. Ignored with no practice.
    void notePlayed(int pitch);

    // Ends the practice (the session hands the result of a run under way) and waits for the
    // practice thread. Nothing is called on the listener after it returns.
    void stop();

    bool running() const;

private:
    void run(std::stop_token stop);
    double msSinceStart(WaitClock::TimePoint at) const;

    WaitClock& m_clock;
    WaitClock::TimePoint m_origin{};
    std::unique_ptr<PracticeSession> m_session;
    mutable std::mutex m_mutex;
    std::vector<PlayedNote> m_queue;
    std::stop_source m_wake;
    bool m_active = false;
    std::jthread m_thread;
};

} // namespace tastoria
