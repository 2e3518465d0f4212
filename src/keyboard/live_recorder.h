#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace tastoria {

// One note struck on the live keyboard (the computer keyboard, the mouse on the keyboard picture
// or on the piano strip; never auto-play), with the performance state it sounded in.
struct LiveStrike {
    enum class Source { Key, StripNote };
    Source source = Source::Key;
    int value = 0;         // Key: the virtual-key code; StripNote: the note, which sounds as it is
    int transposition = 0; // semitones in force, octave shift included (keys only)
    int instrument = 0;    // the instrument list's selection
};

// A strike and when it came, in milliseconds from the start of the recording.
struct RecordedStrike {
    double ms = 0.0;
    LiveStrike strike;
};

// What the live keyboard reports of every note struck by hand. Called on the key path, under the
// keyboard's lock, right after the note-on went out: an implementation must only take note and
// return, never wait.
class LiveStrikeObserver {
public:
    virtual ~LiveStrikeObserver() = default;
    virtual void struck(const LiveStrike& strike) = 0;
};

// How much one recording may hold: strikes later than longestMs after the first one, or more
// strikes than mostStrikes, end it.
struct RecordingLimits {
    double longestMs = std::numeric_limits<double>::infinity();
    std::size_t mostStrikes = std::numeric_limits<std::size_t>::max();
};

// Records the strikes of a performance while it is on. Off, a strike costs one atomic load; on,
// an uncontended lock and an append to a buffer that grows by blocks and never moves what it
// holds, so no strike waits for a long recording to be copied. Thread-safe.
class LiveRecorder : public LiveStrikeObserver {
public:
    using Clock = std::function<double()>; // milliseconds on a monotonic clock

    LiveRecorder();
    explicit LiveRecorder(Clock clock);

    // Called, on the key path, when a strike finds the recording full: the recording has ended
    // without that strike and holds what it held (stop() hands it over). Must only take note and
    // return. Set it before the recording starts.
    void setFullHandler(std::function<void()> handler) { m_full = std::move(handler); }

    // Empties the buffer and starts the recording's clock.
    void start(RecordingLimits limits = {});
    // Ends the recording and hands over what it holds.
    std::vector<RecordedStrike> stop();
    bool isRecording() const { return m_on.load(std::memory_order_acquire); }
    // Whether the recording ended because it was full (until the next start).
    bool reachedLimit() const { return m_reachedLimit.load(std::memory_order_acquire); }

    void struck(const LiveStrike& strike) override;

private:
    Clock m_clock;
    std::function<void()> m_full;
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_reachedLimit{false};
    std::mutex m_mutex;
    double m_startMs = 0.0;
    RecordingLimits m_limits;
    std::deque<RecordedStrike> m_strikes;
};

} // namespace tastoria
