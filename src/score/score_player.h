#pragma once

#include "base/notifier.h"
#include "score/live_performance.h"
#include "score/play_all_list.h"
#include "score/play_captions.h"
#include "score/player_host.h"
#include "score/wait_clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// Auto-play: plays the score of the edit box on a playback thread (see PlaybackRun for one
// playback), and runs the commands around it: the start/stop toggle, the quick-switch item, the
// speed box and the live-display menu item.
//
// Threads: togglePlay, quickSwitch, speedTextChanged, toggleLiveDisplay, waitForPlaybackThreads
// and shutdown are called on the GUI thread, one at a time; isPlaying from any thread. The
// playback threads never touch a widget: they reach the window only through PlayerHost, the
// keyboard engine through LivePerformance, and the user through Notifier, none of which may wait
// for the GUI thread (see their contracts).
//
// One playback thread is the current one, the one the toggle stops. A start during the
// ten-second tail of an earlier playback makes a new current thread while the earlier one
// finishes its tail and its final release; shutdown (and the destructor) stop them all.
class ScorePlayer {
public:
    ScorePlayer(PlayerHost& host, LivePerformance& performance, Notifier& notifier,
                WaitClock& clock);
    ~ScorePlayer();

    ScorePlayer(const ScorePlayer&) = delete;
    ScorePlayer& operator=(const ScorePlayer&) = delete;

    // The "&P.自动演奏" / "&P.停止演奏" command. Idle (the caption reads "&P.自动演奏", also
    // during a tail): starts a playback thread. Playing: stops the current playback thread,
    // waiting until it has ended, so that no note sounds after this returns; sets the captions
    // back, lets the notes ring until 0.1 s after the stop request, then releases the held notes
    // and clears the key highlights.
    void togglePlay();

    // The quick-switch item: collapses the editor's selection (so the whole text plays), then
    // togglePlay.
    void quickSwitch();

    // True while the "&P." caption reads "&P.停止演奏".
    bool isPlaying() const;

    // One playback on the calling thread until the end of its tail or until stop is requested.
    // The body of the playback thread.
    void playScore(std::stop_token stop);

    // "&Q.欣赏全部": stops a running playback (as the toggle does), then plays every score of
    // the list in turn on one playback thread: for each row whose first column differs from the
    // previous row's (read again after playing), the row is loaded and played to the end of its
    // ten-second tail; a row that does not load plays the score already in the window again.
    // The captions read "stop" from the start to the end of the last tail, so the toggle stops
    // the run at any point, also while a row is being downloaded or between two scores, and no
    // note sounds after it returns. An empty list plays nothing. list must outlive the run
    // (shutdown, or a toggle that stops it, ends it).
    void playAll(PlayAllList& list);

    // Makes body the current playback thread (togglePlay's stop reaches it through the stop
    // token). The thread it replaces keeps running to its own end. False, and nothing runs, after
    // shutdown or when the system cannot start a thread.
    bool runOnPlaybackThread(std::function<void(std::stop_token)> body);

    // The speed box was edited: returns the text the box is to show (the decimal form of its
    // integer value; text that is not a number becomes "0"), and switches live display off with
    // a notice when the value is below 100. The window puts the caret back itself.
    std::string speedTextChanged(std::string_view text);

    // The "自动演奏实时显示" menu item.
    void toggleLiveDisplay();

    // Blocks until every playback thread has ended by itself (tests, the command-line trace).
    void waitForPlaybackThreads();

    // Stops every playback thread and waits for them; later toggles start nothing.
    void shutdown();

private:
    struct PlaybackThread;

    void startPlayback();
    void stopPlayback();
    void playAllRows(PlayAllList& list, const std::stop_token& stop);
    std::unique_ptr<PlaybackThread> takeCurrentThread();
    std::vector<std::unique_ptr<PlaybackThread>> takeAllThreads();
    void clearKeyHighlights();

    PlayerHost& m_host;
    LivePerformance& m_performance;
    Notifier& m_notifier;
    WaitClock& m_clock;
    PlayCaptions m_captions;

    std::atomic<bool> m_toggling{false};
    std::mutex m_threadsMutex;
    bool m_shutDown = false;
    std::unique_ptr<PlaybackThread> m_current;
    std::vector<std::unique_ptr<PlaybackThread>> m_finishing;
};

} // namespace tastoria
