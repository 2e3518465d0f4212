#include "score/score_player.h"

#include "score/playback_run.h"
#include "score/player_texts.h"
#include "text/numbers.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace tastoria {

namespace {

constexpr auto kStopRingTime = std::chrono::milliseconds(100);

} // namespace

struct ScorePlayer::PlaybackThread {
    std::atomic<bool> ended{false};
    std::jthread thread;
};

ScorePlayer::ScorePlayer(PlayerHost& host, LivePerformance& performance, Notifier& notifier,
                         WaitClock& clock)
    : m_host(host), m_performance(performance), m_notifier(notifier), m_clock(clock),
      m_captions(host) {}

ScorePlayer::~ScorePlayer() {
    shutdown();
}

void ScorePlayer::togglePlay() {
    // A window that waits in a nested event loop could call back in here; the toggle already
    // under way decides.
    if (m_toggling.exchange(true)) {
        return;
    }
    if (m_captions.showsPlaying()) {
        stopPlayback();
    } else {
        startPlayback();
    }
    m_toggling = false;
}

void ScorePlayer::quickSwitch() {
    EditorSelection selection = m_host.editorSelection();
    m_host.setEditorSelection({selection.start, 0});
    togglePlay();
}

bool ScorePlayer::isPlaying() const {
    return m_captions.showsPlaying();
}

void ScorePlayer::playScore(std::stop_token stop) {
    PlaybackRun run({m_host, m_performance, m_notifier, m_clock, m_captions}, std::move(stop));
    run.play();
}

void ScorePlayer::playAll(PlayAllList& list) {
    if (m_captions.showsPlaying()) {
        togglePlay();
    }
    {
        std::lock_guard lock(m_threadsMutex);
        if (m_shutDown) {
            return;
        }
    }
    m_captions.showPlaying();
    m_captions.showQuickSwitchPlaying();
    if (!runOnPlaybackThread(
            [this, &list](std::stop_token stop) { playAllRows(list, std::move(stop)); })) {
        m_captions.showStopped();
        m_captions.showQuickSwitchStopped();
    }
}

// A stopped run leaves the captions to the toggle that stopped it.
void ScorePlayer::playAllRows(PlayAllList& list, const std::stop_token& stop) {
    std::string previous;
    for (std::size_t row = 0; !stop.stop_requested(); ++row) {
        const std::optional<std::string> first = list.firstColumn(row);
        if (!first) {
            break;
        }
        if (*first != previous) {
            // A row that could not be loaded is skipped: playing on would replay the score
            // before it under this row's name.
            const bool loaded = list.loadRow(row, stop);
            if (stop.stop_requested()) {
                return;
            }
            if (!loaded) {
                previous = list.firstColumn(row).value_or(std::string());
                continue;
            }
            PlaybackRun({m_host, m_performance, m_notifier, m_clock, m_captions}, stop,
                        TailCaptions::Playing)
                .play();
        }
        previous = list.firstColumn(row).value_or(std::string());
    }
    if (!stop.stop_requested()) {
        m_captions.showStopped();
        m_captions.showQuickSwitchStopped();
    }
}

// The captions change before the thread starts: a playback on virtual time may reach its tail,
// which sets them back, before a later change here would be made.
void ScorePlayer::startPlayback() {
    {
        std::lock_guard lock(m_threadsMutex);
        if (m_shutDown) {
            return;
        }
    }
    m_captions.showPlaying();
    m_captions.showQuickSwitchPlaying();
    if (!runOnPlaybackThread([this](std::stop_token stop) { playScore(std::move(stop)); })) {
        m_captions.showStopped();
        m_captions.showQuickSwitchStopped();
    }
}

// The playback thread has ended before anything else happens here, so nothing it posted can
// land after the captions set here and no note can sound after the release.
void ScorePlayer::stopPlayback() {
    WaitClock::TimePoint requested = m_clock.now();
    if (std::unique_ptr<PlaybackThread> current = takeCurrentThread()) {
        current->thread.request_stop();
        current->thread.join();
    }
    m_captions.showStopped();
    m_captions.showQuickSwitchStopped();
    m_clock.waitUntil(requested + kStopRingTime, {});
    m_performance.releaseHeldNotes();
    clearKeyHighlights();
}

bool ScorePlayer::runOnPlaybackThread(std::function<void(std::stop_token)> body) {
    auto started = std::make_unique<PlaybackThread>();
    std::atomic<bool>* ended = &started->ended;
    std::vector<std::unique_ptr<PlaybackThread>> done;
    {
        std::lock_guard lock(m_threadsMutex);
        if (m_shutDown) {
            return false;
        }
        std::erase_if(m_finishing, [&done](std::unique_ptr<PlaybackThread>& thread) {
            if (!thread->ended) {
                return false;
            }
            done.push_back(std::move(thread));
            return true;
        });
        try {
            started->thread = std::jthread([body = std::move(body), ended](std::stop_token stop) {
                body(std::move(stop));
                *ended = true;
            });
        } catch (const std::system_error&) {
            return false;
        }
        if (m_current) {
            m_finishing.push_back(std::move(m_current));
        }
        m_current = std::move(started);
    }
    // Threads that have ended are joined here, outside the lock, by their destructors.
    return true;
}

std::string ScorePlayer::speedTextChanged(std::string_view text) {
    int step = atoiText(text);
    if (step < kLiveDisplayMinimumStepMs && m_performance.liveDisplay()) {
        m_performance.setLiveDisplay(false);
        m_notifier.show(player_text::slowSpeedNotice(), player_text::kNoticeIcon);
    }
    return std::to_string(step);
}

// Switching the display off clears the keys it lit, which would otherwise stay lit.
void ScorePlayer::toggleLiveDisplay() {
    if (m_performance.liveDisplay()) {
        m_performance.setLiveDisplay(false);
        m_performance.clearKeyHighlights();
    } else {
        m_performance.setLiveDisplay(true);
        m_notifier.show(player_text::liveDisplayCostNotice(), player_text::kNoticeIcon);
    }
}

void ScorePlayer::waitForPlaybackThreads() {
    for (std::unique_ptr<PlaybackThread>& thread : takeAllThreads()) {
        thread->thread.join();
    }
}

void ScorePlayer::shutdown() {
    {
        std::lock_guard lock(m_threadsMutex);
        m_shutDown = true;
    }
    std::vector<std::unique_ptr<PlaybackThread>> threads = takeAllThreads();
    for (std::unique_ptr<PlaybackThread>& thread : threads) {
        thread->thread.request_stop();
    }
    for (std::unique_ptr<PlaybackThread>& thread : threads) {
        thread->thread.join();
    }
}

std::unique_ptr<ScorePlayer::PlaybackThread> ScorePlayer::takeCurrentThread() {
    std::lock_guard lock(m_threadsMutex);
    return std::move(m_current);
}

std::vector<std::unique_ptr<ScorePlayer::PlaybackThread>> ScorePlayer::takeAllThreads() {
    std::lock_guard lock(m_threadsMutex);
    std::vector<std::unique_ptr<PlaybackThread>> threads = std::move(m_finishing);
    m_finishing.clear();
    if (m_current) {
        threads.push_back(std::move(m_current));
    }
    return threads;
}

void ScorePlayer::clearKeyHighlights() {
    if (m_performance.liveDisplay()) {
        m_performance.clearKeyHighlights();
    }
}

} // namespace tastoria
