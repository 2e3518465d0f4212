// Real-time accuracy of auto-play and the latency of stopping it, on the real clock.
//
//   score_playback_bench [--steps N] [--step-ms MS] [--stops N] [--busy THREADS]
//
// Plays N single notes at the step time into the recording MIDI backend and prints the lateness
// of each note-on against its ideal time (the playback's start + k × step: median, 99th
// percentile, maximum) and the drift, the lateness of the last note. Then stops a playback at
// random moments and prints the time from the stop request to the end of the playback thread.
// --busy starts that many spinning threads for the whole run, to measure under load.

#include "app/notifier.h"
#include "score/live_performance.h"
#include "score/player_host.h"
#include "score/real_clock.h"
#include "score/score_player.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tastoria {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using Micros = duration<double, std::micro>;

// Every key sounds middle C through MidiOut; release flags as the keyboard engine keeps them.
class MidiPerformance : public LivePerformance {
public:
    explicit MidiPerformance(MidiOut& midi) : m_midi(midi) {}

    void soundKey(int) override {
        std::lock_guard lock(m_mutex);
        m_midi.noteOn(60, 100);
        if (m_armed) {
            releaseLocked();
        }
        m_held.push_back(60);
    }
    void releaseHeldNotes() override {
        std::lock_guard lock(m_mutex);
        releaseLocked();
    }
    void setNotesSinceRelease() override { m_sinceRelease = true; }
    void armReleaseIfPending() override {
        if (m_sinceRelease) {
            m_armed = true;
        }
    }
    void toggleOctaveUp() override {}
    void toggleOctaveDown() override {}
    void toggleLeftPedal() override {}
    void toggleRightPedal() override {}
    void transposeTo(int) override {}
    bool selectInstrument(int) override { return true; }
    void clearKeyHighlights() override {}
    bool liveDisplay() const override { return false; }
    void setLiveDisplay(bool) override {}

private:
    void releaseLocked() {
        m_sinceRelease = false;
        m_armed = false;
        for (int note : m_held) {
            m_midi.noteOff(note, 100);
        }
        m_held.clear();
    }

    MidiOut& m_midi;
    std::mutex m_mutex;
    std::vector<int> m_held;
    std::atomic<bool> m_sinceRelease{false};
    std::atomic<bool> m_armed{false};
};

class FixedHost : public PlayerHost {
public:
    FixedHost(std::string text, std::string speed)
        : m_text(std::move(text)), m_speed(std::move(speed)) {}
    std::string editorText() const override { return m_text; }
    void setEditorText(std::string) override {}
    EditorSelection editorSelection() const override { return {}; }
    void setEditorSelection(EditorSelection) override {}
    void setEditorReadOnly(bool) override {}
    std::string speedText() const override { return m_speed; }
    void setPlayCaption(std::string_view) override {}
    void setQuickSwitchCaption(std::string_view) override {}

private:
    std::string m_text;
    std::string m_speed;
};

class SilentNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

// The real clock, remembering the first time the playback read it: the start of its grid of
// deadlines, from which note k is due k step times later.
class StartRecordingClock : public RealClock {
public:
    TimePoint now() const override {
        TimePoint time = RealClock::now();
        std::call_once(m_once, [&] { m_start = time; });
        return time;
    }
    TimePoint start() const { return m_start; }

private:
    mutable std::once_flag m_once;
    mutable TimePoint m_start;
};

struct Figures {
    double median;
    double p99;
    double max;
};

Figures summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    };
    return {at(0.5), at(0.99), values.back()};
}

void measureAccuracy(int steps, int stepMs) {
    auto recording = std::make_shared<MidiRecording>();
    MidiOut midi(std::make_shared<RecordingDeviceSet>(recording, nullptr));
    midi.open(0);
    MidiPerformance performance(midi);
    FixedHost host(std::string(static_cast<std::size_t>(steps), 'q'), std::to_string(stepMs));
    SilentNotifier notifier;
    StartRecordingClock clock;
    ScorePlayer player(host, performance, notifier, clock);

    auto noteOns = [&] {
        std::vector<Clock::time_point> times;
        for (const RecordedMessage& message : recording->messages()) {
            if ((message.packed & 0xF0) == 0x90) {
                times.push_back(message.time);
            }
        }
        return times;
    };
    player.togglePlay();
    while (noteOns().size() < static_cast<std::size_t>(steps)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    player.shutdown();

    std::vector<Clock::time_point> times = noteOns();
    std::vector<double> lateness;
    for (std::size_t k = 0; k < times.size(); ++k) {
        Clock::time_point ideal = clock.start() + std::chrono::milliseconds(stepMs) * k;
        lateness.push_back(Micros(times[k] - ideal).count());
    }
    Figures f = summarise(lateness);
    std::printf("note-on lateness over %d steps of %d ms: median %.1f us, p99 %.1f us, max %.1f "
                "us\n",
                steps, stepMs, f.median, f.p99, f.max);
    std::printf("drift of the last note: %.1f us\n", lateness.back());
}

void measureStopLatency(int stops, int stepMs) {
    auto recording = std::make_shared<MidiRecording>();
    MidiOut midi(std::make_shared<RecordingDeviceSet>(recording, nullptr));
    midi.open(0);
    MidiPerformance performance(midi);
    FixedHost host(std::string(100'000, 'q'), std::to_string(stepMs));
    SilentNotifier notifier;
    RealClock clock;
    ScorePlayer player(host, performance, notifier, clock);

    std::mt19937 random(4);
    std::uniform_int_distribution<int> wait(1'000, 3 * stepMs * 1'000);
    std::vector<double> latencies;
    for (int i = 0; i < stops; ++i) {
        std::jthread worker([&player](std::stop_token stop) { player.playScore(stop); });
        std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
        Clock::time_point requested = Clock::now();
        worker.request_stop();
        worker.join();
        latencies.push_back(Micros(Clock::now() - requested).count());
        performance.releaseHeldNotes();
    }
    Figures f = summarise(latencies);
    std::printf("stop request to the end of the playback thread, %d stops: median %.1f us, p99 "
                "%.1f us, max %.1f us\n",
                stops, f.median, f.p99, f.max);
}

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    int steps = 2'000;
    int stepMs = 20;
    int stops = 200;
    int busy = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = value;
        } else if (std::strcmp(argv[i], "--step-ms") == 0) {
            stepMs = value;
        } else if (std::strcmp(argv[i], "--stops") == 0) {
            stops = value;
        } else if (std::strcmp(argv[i], "--busy") == 0) {
            busy = value;
        }
    }
    if (steps < 1 || stepMs < 1 || stops < 1 || busy < 0) {
        std::fprintf(stderr, "usage: %s [--steps N] [--step-ms MS] [--stops N] [--busy THREADS]\n",
                     argv[0]);
        return 2;
    }

    std::atomic<bool> spinning{true};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i) {
        spinners.emplace_back([&spinning] {
            volatile unsigned long counter = 0;
            while (spinning.load(std::memory_order_relaxed)) {
                counter = counter + 1;
            }
        });
    }
    std::printf("busy threads: %d, processors: %u\n", busy, std::thread::hardware_concurrency());
    tastoria::measureAccuracy(steps, stepMs);
    tastoria::measureStopLatency(stops, stepMs);
    spinning = false;
    for (std::thread& spinner : spinners) {
        spinner.join();
    }
    return 0;
}
