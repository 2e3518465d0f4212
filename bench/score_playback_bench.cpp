// Real-time accuracy of auto-play and the latency of stopping it, on the real clock.
//
//   score_playback_bench [--steps N] [--step-ms MS] [--stops N] [--busy THREADS]
//
// Plays N single notes at the step time through the program's own path (ScorePlayer, the
// keyboard engine with the built-in key map, MidiOut) into the recording MIDI backend, and prints
// the lateness of each note-on against its ideal time (the playback's start + k × step: median,
// 99th percentile, maximum) and the drift: the lateness of the last note, and the change of the
// median lateness from the first hundred notes to the last hundred.
//
// Beside it, on a grid offset by half a step, a bare thread sleeps to the same kind of absolute
// deadlines with clock_nanosleep and nothing else: the floor that the machine's scheduler (and,
// on a virtual machine, the host) sets for any timed thread. The time stolen by the host while
// measuring is read from /proc/stat.
//
// Then stops a playback at random moments and prints the time from the stop request to the end
// of the playback thread. --busy starts that many spinning threads for the whole run, to measure
// with the other processors loaded.

#include "app/keyboard_performance.h"
#include "base/notifier.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "score/player_host.h"
#include "score/real_clock.h"
#include "score/score_player.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "support/recording_keyboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace tastoria {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// The keyboard engine of the program on a recording device, played as a score plays it.
class Engine {
public:
    LivePerformance& performance() { return m_performance; }
    MidiRecording& recording() { return m_keyboard.recording(); }

private:
    bench::RecordingKeyboard m_keyboard;
    KeyboardPerformance m_performance{m_keyboard.keyboard()};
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
    std::size_t overOneMs;
};

Figures summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    };
    auto over = std::count_if(values.begin(), values.end(), [](double v) { return v > 1'000.0; });
    return {at(0.5), at(0.99), values.back(), static_cast<std::size_t>(over)};
}

// Steal time of all processors so far, in milliseconds: time the host ran something else while
// this machine had work for them.
double stolenMs() {
    std::ifstream stat("/proc/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line);
    std::string name;
    unsigned long long value = 0;
    unsigned long long steal = 0;
    fields >> name;
    for (int i = 0; i < 8 && fields >> value; ++i) {
        steal = value; // user nice system idle iowait irq softirq steal
    }
    return 1'000.0 * static_cast<double>(steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void printFigures(const char* what, const Figures& f, std::size_t count) {
    std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us; later than 1 ms: %zu of %zu\n", what,
                f.median, f.p99, f.max, f.overOneMs, count);
}

// A thread that only sleeps to absolute deadlines, timed like a playback thread (one
// microsecond of timer slack), on the grid start + k × step.
std::vector<double> bareSleeperLateness(Clock::time_point start, int steps, int stepMs) {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<double> lateness;
    for (int k = 0; k < steps; ++k) {
        Clock::time_point ideal = start + std::chrono::milliseconds(stepMs) * k;
        auto sinceEpoch =
            std::chrono::duration_cast<std::chrono::nanoseconds>(ideal.time_since_epoch());
        timespec until{static_cast<time_t>(sinceEpoch.count() / 1'000'000'000),
                       static_cast<long>(sinceEpoch.count() % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
        lateness.push_back(Micros(Clock::now() - ideal).count());
    }
    return lateness;
}

void measureAccuracy(int steps, int stepMs) {
    Engine engine;
    FixedHost host(std::string(static_cast<std::size_t>(steps), 'q'), std::to_string(stepMs));
    SilentNotifier notifier;
    StartRecordingClock clock;
    ScorePlayer player(host, engine.performance(), notifier, clock);

    auto noteOns = [&] {
        std::vector<Clock::time_point> times;
        for (const RecordedMessage& message : engine.recording().messages()) {
            if ((message.packed & 0xF0) == 0x90) {
                times.push_back(message.time);
            }
        }
        return times;
    };

    const double stolenBefore = stolenMs();
    const Clock::time_point began = Clock::now();
    player.togglePlay();
    // Half a step after the playback's grid, so that the two never wake at the same moment.
    std::vector<double> bare;
    std::thread sleeper([&] {
        bare = bareSleeperLateness(Clock::now() + std::chrono::microseconds(stepMs * 500), steps,
                                   stepMs);
    });
    sleeper.join();
    while (noteOns().size() < static_cast<std::size_t>(steps)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    player.shutdown();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    const double stolen = stolenMs() - stolenBefore;

    std::vector<Clock::time_point> times = noteOns();
    std::vector<double> lateness;
    for (std::size_t k = 0; k < times.size(); ++k) {
        Clock::time_point ideal = clock.start() + std::chrono::milliseconds(stepMs) * k;
        lateness.push_back(Micros(times[k] - ideal).count());
    }
    std::printf("%d steps of %d ms:\n", steps, stepMs);
    printFigures("  auto-play note-on lateness", summarise(lateness), lateness.size());
    // One late wake-up decides the last note's lateness; the medians of the first and the last
    // hundred notes show whether the timing itself wanders.
    const std::size_t window = std::min<std::size_t>(100, lateness.size());
    const double firstMedian =
        summarise({lateness.begin(), lateness.begin() + static_cast<std::ptrdiff_t>(window)})
            .median;
    const double lastMedian =
        summarise({lateness.end() - static_cast<std::ptrdiff_t>(window), lateness.end()}).median;
    std::printf("  drift: last note %.1f us late; median of the last %zu notes minus that of the "
                "first %zu: %.1f us\n",
                lateness.back(), window, window, lastMedian - firstMedian);
    printFigures("  bare sleeper lateness (floor)", summarise(bare), bare.size());
    std::printf("  stolen by the host meanwhile: %.0f ms over %.1f s (all processors)\n", stolen,
                wallMs / 1000.0);
}

void measureStopLatency(int stops, int stepMs) {
    Engine engine;
    FixedHost host(std::string(100'000, 'q'), std::to_string(stepMs));
    SilentNotifier notifier;
    RealClock clock;
    ScorePlayer player(host, engine.performance(), notifier, clock);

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
        engine.performance().releaseHeldNotes();
    }
    printFigures("stop request to the end of the playback thread", summarise(latencies),
                 latencies.size());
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

    std::printf("processors: %u, load average before: %s, busy threads: %d\n",
                std::thread::hardware_concurrency(), tastoria::loadAverage().c_str(), busy);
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
    tastoria::measureAccuracy(steps, stepMs);
    tastoria::measureStopLatency(stops, stepMs);
    spinning = false;
    for (std::thread& spinner : spinners) {
        spinner.join();
    }
    return 0;
}
