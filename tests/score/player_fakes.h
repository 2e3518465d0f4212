#pragma once

// Recording fakes of everything ScorePlayer talks to, and a virtual clock that a test can stop
// at a chosen time. Header-only: the test programs glob *_test.cpp files.

#include "base/notifier.h"
#include "score/live_performance.h"
#include "score/player_host.h"
#include "score/wait_clock.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tastoria::test {

using std::chrono::milliseconds;

// Virtual time (a wait jumps to its deadline) that can be paused once: the first wait that would
// pass the pause time stops there until resume() or its stop request. Lets a test act at an
// exact virtual moment while a playback thread waits.
class PausableClock : public WaitClock {
public:
    TimePoint now() const override {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    bool waitUntil(TimePoint deadline, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        if (stop.stop_requested()) {
            return false;
        }
        if (m_pauseAt && deadline > *m_pauseAt) {
            m_now = std::max(m_now, *m_pauseAt);
            m_pauseAt.reset();
            m_paused = true;
            m_changed.notify_all();
            m_changed.wait(lock, stop, [this] { return !m_paused; });
            m_paused = false;
            if (stop.stop_requested()) {
                return false;
            }
        }
        m_now = std::max(m_now, deadline);
        return true;
    }

    void pauseAt(milliseconds time) {
        std::lock_guard lock(m_mutex);
        m_pauseAt = TimePoint(time);
    }

    void waitUntilPaused() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_paused; });
    }

    void resume() {
        std::lock_guard lock(m_mutex);
        m_paused = false;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    TimePoint m_now{};
    std::optional<TimePoint> m_pauseAt;
    bool m_paused = false;
};

// Name of a virtual-key code in the event log.
inline std::string keyName(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return std::string(1, static_cast<char>(key));
    }
    switch (key) {
    case 8:
        return "Back";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 20:
        return "Caps";
    case 32:
        return "Space";
    default:
        return key >= 112 && key <= 119 ? "F" + std::to_string(key - 111)
                                        : "vk" + std::to_string(key);
    }
}

// The live performance as a log of "<virtual ms> <event>" lines. soundKey, releaseHeldNotes and
// the two flags follow the keyboard engine's rules exactly, so the release pattern of a score is
// visible: "on Q" for a note-on, "off Q" for each note-off of a release, "release" for a
// releaseHeldNotes called from outside.
class RecordingPerformance : public LivePerformance {
public:
    explicit RecordingPerformance(const WaitClock& clock) : m_clock(clock) {}

    void soundKey(int key) override {
        if (beforeSound) {
            beforeSound(key);
        }
        std::lock_guard lock(m_mutex);
        if (unboundKeys.count(key) != 0) {
            return;
        }
        log("on " + keyName(key));
        if (m_releaseArmed) {
            releaseLocked();
            m_releaseArmed = false;
        }
        m_held.push_back(key);
    }

    void releaseHeldNotes() override {
        std::lock_guard lock(m_mutex);
        log("release");
        releaseLocked();
    }

    void setNotesSinceRelease() override {
        std::lock_guard lock(m_mutex);
        m_notesSinceRelease = true;
    }

    void armReleaseIfPending() override {
        std::lock_guard lock(m_mutex);
        if (m_notesSinceRelease) {
            m_releaseArmed = true;
        }
    }

    void toggleOctaveUp() override { logLocked("octave up"); }
    void toggleOctaveDown() override { logLocked("octave down"); }
    void toggleLeftPedal() override { logLocked("left pedal"); }
    void toggleRightPedal() override { logLocked("right pedal"); }
    void transposeTo(int position) override { logLocked("transpose " + std::to_string(position)); }

    // The instrument list has 128 entries.
    bool selectInstrument(int index) override {
        if (index < 0 || index >= 128) {
            std::lock_guard lock(m_mutex);
            ++refusedInstruments;
            return false;
        }
        logLocked("instrument " + std::to_string(index));
        return true;
    }

    void clearKeyHighlights() override { logLocked("clear"); }

    bool liveDisplay() const override {
        std::lock_guard lock(m_mutex);
        return m_liveDisplay;
    }

    void setLiveDisplay(bool on) override {
        std::lock_guard lock(m_mutex);
        m_liveDisplay = on;
        log(on ? "live display on" : "live display off");
    }

    void startWithLiveDisplay() {
        std::lock_guard lock(m_mutex);
        m_liveDisplay = true;
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    // The events without the releases: what a score sounds and does.
    std::vector<std::string> actions() const {
        std::vector<std::string> kept;
        for (const std::string& event : events()) {
            if (event.find(" off ") == std::string::npos &&
                event.find(" release") == std::string::npos) {
                kept.push_back(event);
            }
        }
        return kept;
    }

    bool autoSustain = false;
    std::set<int> unboundKeys;
    std::function<void(int)> beforeSound; // runs on the calling thread as soundKey begins
    int refusedInstruments = 0;

private:
    void releaseLocked() {
        if (autoSustain) {
            return;
        }
        m_notesSinceRelease = false;
        m_releaseArmed = false;
        for (int key : m_held) {
            log("off " + keyName(key));
        }
        m_held.clear();
    }

    void logLocked(const std::string& what) {
        std::lock_guard lock(m_mutex);
        log(what);
    }

    void log(const std::string& what) {
        auto ms = std::chrono::duration_cast<milliseconds>(m_clock.now().time_since_epoch());
        m_events.push_back(std::to_string(ms.count()) + " " + what);
    }

    const WaitClock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<int> m_held;
    bool m_notesSinceRelease = false;
    bool m_releaseArmed = false;
    bool m_liveDisplay = false;
};

// The main window as a recording: the editor holds text and selection, the speed box a text (or
// a text that depends on the virtual time), and every caption change is logged.
class RecordingHost : public PlayerHost {
public:
    explicit RecordingHost(const WaitClock& clock) : m_clock(clock) {}

    std::string editorText() const override {
        std::lock_guard lock(m_mutex);
        return text;
    }
    void setEditorText(std::string newText) override {
        std::lock_guard lock(m_mutex);
        text = std::move(newText);
        ++textWrites;
    }
    EditorSelection editorSelection() const override {
        std::lock_guard lock(m_mutex);
        return selection;
    }
    void setEditorSelection(EditorSelection newSelection) override {
        std::lock_guard lock(m_mutex);
        selection = newSelection;
        selections.push_back({newSelection.start, newSelection.length});
    }
    void setEditorReadOnly(bool on) override {
        std::lock_guard lock(m_mutex);
        readOnly = on;
    }
    std::string speedText() const override {
        std::lock_guard lock(m_mutex);
        return speedAt ? speedAt(m_clock.now()) : speed;
    }
    void setPlayCaption(std::string_view caption) override {
        std::lock_guard lock(m_mutex);
        playCaptions.emplace_back(caption);
    }
    void setQuickSwitchCaption(std::string_view caption) override {
        std::lock_guard lock(m_mutex);
        quickSwitchCaptions.emplace_back(caption);
    }

    std::string lastPlayCaption() const {
        std::lock_guard lock(m_mutex);
        return playCaptions.empty() ? std::string() : playCaptions.back();
    }
    std::string lastQuickSwitchCaption() const {
        std::lock_guard lock(m_mutex);
        return quickSwitchCaptions.empty() ? std::string() : quickSwitchCaptions.back();
    }

    std::string text;
    EditorSelection selection;
    std::string speed = "150";
    std::function<std::string(WaitClock::TimePoint)> speedAt;
    bool readOnly = false;
    int textWrites = 0;
    std::vector<std::pair<std::size_t, std::size_t>> selections;
    std::vector<std::string> playCaptions;
    std::vector<std::string> quickSwitchCaptions;

private:
    const WaitClock& m_clock;
    mutable std::mutex m_mutex;
};

class RecordingNotifier : public Notifier {
public:
    void show(std::string_view text, int icon) override {
        std::lock_guard lock(m_mutex);
        notices.emplace_back(std::string(text), icon);
    }

    std::vector<std::pair<std::string, int>> all() const {
        std::lock_guard lock(m_mutex);
        return notices;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> notices;
};

} // namespace tastoria::test
