#pragma once

#include "base/notifier.h"
#include "score/live_performance.h"
#include "score/notation_scan.h"
#include "score/play_captions.h"
#include "score/player_host.h"
#include "score/player_window_actions.h"
#include "score/wait_clock.h"

#include <chrono>
#include <stop_token>
#include <string>

namespace tastoria {

// Below this step time live display is switched off: recolouring every key at every step would
// keep the window too busy.
inline constexpr int kLiveDisplayMinimumStepMs = 100;

// Everything a playback talks to.
struct PlaybackServices {
    PlayerHost& host;
    LivePerformance& performance;
    Notifier& notifier;
    WaitClock& clock;
    PlayCaptions& captions;
};

// What the captions show during the ten-second tail.
enum class TailCaptions {
    Stopped, // "&P.自动演奏" at once, the quick switch after the tail: the end of a playback
    Playing, // both keep reading "stop": play all goes on with its next score after the tail
};

// One playback of the score edit box on the calling thread: the body of the playback thread.
// It takes the editor's text and selection, turns "【" "】" into "{" "}" and writes the text
// back, then plays the whole text, or the selected part when there is a selection, step by
// step, selecting what has been played; at the end of the text the last notes ring for ten
// seconds (the tail) before they are released.
//
// Steps are timed against absolute deadlines (each deadline is the previous one plus the pause),
// so the time spent playing a step never adds up into drift. A stop request ends the playback at
// its next check or inside its current pause, without any further output: the stopper releases
// the held notes.
class PlaybackRun {
public:
    PlaybackRun(PlaybackServices services, std::stop_token stop,
                TailCaptions tail = TailCaptions::Stopped);

    void play();

private:
    // False when the playback was stopped.
    bool playSteps(std::string_view played, std::size_t selectionStart);
    bool playChord(NotationScan& scan);
    bool playRun(NotationScan& scan, std::size_t selectionStart);
    bool pause(std::chrono::microseconds span);

    void announceLiveDisplay();
    void finish();
    int stepTime() const;
    void clearKeyHighlights();
    void showProgress(const NotationScan& scan, std::size_t selectionStart);

    PlaybackServices m_services;
    std::stop_token m_stop;
    TailCaptions m_tail;
    PlayerWindowActions m_actions;
    WaitClock::TimePoint m_deadline;
};

} // namespace tastoria
