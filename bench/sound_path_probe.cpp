// The measuring half of bench/sound_path_figures.sh: it listens at a PulseAudio sink's monitor
// and times what reaches it against events it causes itself, all on one monotonic clock.
//
//   sound_path_probe latency --sink NAME --window-key o      [--presses N] [--interval-ms MS]
//   sound_path_probe latency --sink NAME --player CMD ARG... (the player's shell on its stdin)
//       Key press (sent to the X server by XTest) or note-on line (written to the player's shell)
//       → the first sample above 1 % of full scale at the monitor. One "press_ms" line a press,
//       then median, p90, p99 and max. --no-warm-up leaves out the unmeasured first note.
//   sound_path_probe chord --sink NAME --seconds S [--no-realtime] [--keep-running]
//   sound_path_probe chord --sink NAME --seconds S --player CMD ARG...
//       A sustained organ chord (C3 E3 G3 C4, program 19) for S seconds, on the built-in synth
//       through the program's own audio output or on the player; prints the runs of silence
//       longer than 1 ms found in the recording, and the longest one.
//   sound_path_probe idle --sink NAME --seconds S [--keep-running]
//       The built-in synth through the program's own audio output with nothing to play: one
//       note, then S seconds of quiet; prints the processor time this process used over the
//       last S − 10 s (no recorder runs meanwhile), and then the latency of one note after
//       that silence. --keep-running: the synth never rests, for comparison.
//   --period N --periods N set the built-in synth's buffer (default: the program's).
//
// The monitor is recorded with a 1 ms latency request. A sample's time is the moment its block
// arrived, less the frames after it in the block; both sides of every comparison are timed the
// same way.
#include "sound/fluid_synth_setup.h"
#include "sound/live_synth.h"
#include "sound/sound_font_locator.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tastoria {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr float kOnsetLevel = 0.01f; // 1 % of full scale
constexpr float kUnknown = -1.0f;    // a frame the recording does not have

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Records a sink's monitor as the peak of both channels per frame, with each block's arrival.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const std::string& sink) {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "sound_path_probe");
        pa_context_set_state_callback(m_context, &MonitorRecorder::contextState, this);
        pa_threaded_mainloop_lock(m_loop);
        pa_threaded_mainloop_start(m_loop);
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
                pa_threaded_mainloop_unlock(m_loop);
                std::fprintf(stderr, "probe: cannot reach the sound server\n");
                std::exit(2);
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(kRate), 2};
        m_stream = pa_stream_new(m_context, "monitor", &format, nullptr);
        pa_stream_set_read_callback(m_stream, &MonitorRecorder::readable, this);
        pa_stream_set_state_callback(m_stream, &MonitorRecorder::streamState, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(1000, &format));
        const std::string source = sink + ".monitor";
        pa_stream_connect_record(m_stream, source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY);
        while (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
                pa_threaded_mainloop_unlock(m_loop);
                std::fprintf(stderr, "probe: cannot record %s\n", source.c_str());
                std::exit(2);
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

    ~MonitorRecorder() {
        pa_threaded_mainloop_stop(m_loop);
        pa_stream_unref(m_stream);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
    }

    std::size_t frameCount() {
        std::lock_guard lock(m_mutex);
        return m_peaks.size();
    }

    // The first frame at or after `from` (by its time) louder than level, waiting up to
    // `waitMs` for it to arrive.
    std::optional<Clock::time_point> firstAbove(Clock::time_point from, float level,
                                                double waitMs) {
        const Clock::time_point deadline =
            from + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double, std::milli>(waitMs));
        std::size_t next = 0;
        bool started = false;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                for (; next < m_peaks.size(); ++next) {
                    const Clock::time_point t = frameTimeLocked(next);
                    if (!started) {
                        if (t < from) {
                            continue;
                        }
                        started = true;
                    }
                    if (m_peaks[next] > level) {
                        return t;
                    }
                }
            }
            sleepMs(1);
        }
        return std::nullopt;
    }

    // The loudest frame over the window of frames whose time lies in [from, to).
    float peakBetween(Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(m_mutex);
        float peak = 0.0f;
        for (std::size_t i = 0; i < m_peaks.size(); ++i) {
            const Clock::time_point t = frameTimeLocked(i);
            if (t >= from && t < to) {
                peak = std::max(peak, m_peaks[i]);
            }
        }
        return peak;
    }

    // Frames recorded from `from` on, as peaks.
    std::vector<float> peaksFrom(Clock::time_point from) {
        std::lock_guard lock(m_mutex);
        std::vector<float> result;
        for (std::size_t i = 0; i < m_peaks.size(); ++i) {
            if (frameTimeLocked(i) >= from) {
                result.assign(m_peaks.begin() + static_cast<std::ptrdiff_t>(i), m_peaks.end());
                break;
            }
        }
        return result;
    }

    void clear() {
        std::lock_guard lock(m_mutex);
        m_peaks.clear();
        m_blocks.clear();
    }

private:
    struct Block {
        std::size_t endFrame; // one past its last frame
        Clock::time_point arrival;
    };

    Clock::time_point frameTimeLocked(std::size_t frame) const {
        auto block = std::upper_bound(m_blocks.begin(), m_blocks.end(), frame,
                                      [](std::size_t f, const Block& b) { return f < b.endFrame; });
        const std::size_t after = block->endFrame - frame - 1;
        return block->arrival -
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(static_cast<double>(after) / kRate));
    }

    static void contextState(pa_context* /*context*/, void* self) {
        pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->m_loop, 0);
    }

    static void streamState(pa_stream* /*stream*/, void* self) {
        pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->m_loop, 0);
    }

    static void readable(pa_stream* stream, std::size_t /*bytes*/, void* data) {
        auto* self = static_cast<MonitorRecorder*>(data);
        const Clock::time_point arrival = Clock::now();
        if (!self->m_priorityAsked) {
            // The recorder times what it hears: it must not wait behind the load it measures.
            self->m_priorityAsked = true;
            sched_param param{};
            param.sched_priority = 20;
            if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0) {
                std::fprintf(stderr, "probe: the recorder runs without real-time priority\n");
            }
        }
        const void* samples = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &samples, &bytes) < 0 || bytes == 0) {
                return;
            }
            std::lock_guard lock(self->m_mutex);
            const std::size_t frames = bytes / (2 * sizeof(float));
            if (samples == nullptr) {
                // A hole in the recording (the server skipped ahead): not silence, unknown.
                self->m_peaks.insert(self->m_peaks.end(), frames, kUnknown);
            } else {
                const auto* f = static_cast<const float*>(samples);
                for (std::size_t i = 0; i < frames; ++i) {
                    self->m_peaks.push_back(std::max(std::fabs(f[2 * i]), std::fabs(f[2 * i + 1])));
                }
            }
            self->m_blocks.push_back({self->m_peaks.size(), arrival});
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_priorityAsked = false;
    std::mutex m_mutex;
    std::vector<float> m_peaks;
    std::vector<Block> m_blocks;
};

// Something that makes a note sound: start() returns the moment the cause left this process.
class NoteSource {
public:
    virtual ~NoteSource() = default;
    virtual Clock::time_point noteOn() = 0;
    virtual void noteOff() = 0;
};

class WindowKey : public NoteSource {
public:
    explicit WindowKey(const std::string& key) {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            std::fprintf(stderr, "probe: no X display\n");
            std::exit(2);
        }
        m_code = XKeysymToKeycode(m_display, XStringToKeysym(key.c_str()));
    }
    ~WindowKey() override { XCloseDisplay(m_display); }
    Clock::time_point noteOn() override {
        XTestFakeKeyEvent(m_display, m_code, True, CurrentTime);
        const Clock::time_point sent = Clock::now();
        XFlush(m_display);
        return sent;
    }
    void noteOff() override {
        XTestFakeKeyEvent(m_display, m_code, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display* m_display = nullptr;
    unsigned int m_code = 0;
};

// The synth library's own player, driven through its shell on a pipe.
class PlayerShell : public NoteSource {
public:
    explicit PlayerShell(std::vector<std::string> command) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::exit(2);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& part : command) {
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "probe: cannot start %s\n", argv[0]);
            std::exit(2);
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        m_pipe = fds[1];
    }
    ~PlayerShell() override {
        say("quit\n");
        ::close(m_pipe);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    void say(const std::string& line) {
        if (::write(m_pipe, line.data(), line.size()) < 0) {
            std::perror("probe: player");
        }
    }
    Clock::time_point noteOn() override {
        const Clock::time_point sent = Clock::now();
        say("noteon 0 60 127\n");
        return sent;
    }
    void noteOff() override { say("noteoff 0 60\n"); }

private:
    pid_t m_pid = 0;
    int m_pipe = -1;
};

// The program's own live synth and audio output, driven directly.
class BuiltInSynth : public NoteSource {
public:
    explicit BuiltInSynth(const LiveAudioSettings& audio) {
        const SoundFontLookup font = SoundFontLocator().locate();
        std::string error;
        m_synth = font.found() ? LiveSynth::open(font.path, error, audio) : nullptr;
        if (!m_synth) {
            std::fprintf(stderr, "probe: the built-in synth did not open: %s%s\n",
                         font.explanation.c_str(), error.c_str());
            std::exit(2);
        }
        std::fprintf(stderr, "probe: built-in synth on %s\n", m_synth->audioDriver().c_str());
    }
    ~BuiltInSynth() override {
        std::printf("underruns %llu\n",
                    static_cast<unsigned long long>(m_synth->outputUnderruns()));
    }
    void send(std::uint32_t packed) { m_synth->sendShortMessage(packed); }
    Clock::time_point noteOn() override {
        const Clock::time_point sent = Clock::now();
        send(0x7F3C90);
        return sent;
    }
    void noteOff() override { send(0x003C80); }

private:
    std::unique_ptr<LiveSynth> m_synth;
};

struct Options {
    std::string command;
    std::string sink = "probe";
    std::string windowKey;
    std::vector<std::string> player;
    int presses = 50;
    double intervalMs = 350;
    double seconds = 60;
    bool realtime = true;
    bool keepRunning = false;
    bool warmUp = true;
    LiveAudioSettings audio;
};

double percentile(std::vector<double> sorted, double fraction) {
    std::sort(sorted.begin(), sorted.end());
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const auto low = static_cast<std::size_t>(position);
    const std::size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (position - static_cast<double>(low));
}

std::optional<double> timeOnePress(MonitorRecorder& monitor, NoteSource& source, double holdMs) {
    const Clock::time_point sent = source.noteOn();
    const std::optional<Clock::time_point> heard = monitor.firstAbove(sent, kOnsetLevel, 300);
    const double elapsed = msBetween(sent, Clock::now());
    if (elapsed < holdMs) {
        sleepMs(holdMs - elapsed);
    }
    source.noteOff();
    if (!heard) {
        return std::nullopt;
    }
    return msBetween(sent, *heard);
}

int runLatency(const Options& options) {
    MonitorRecorder monitor(options.sink);
    std::unique_ptr<NoteSource> source;
    if (!options.windowKey.empty()) {
        source = std::make_unique<WindowKey>(options.windowKey);
    } else if (!options.player.empty()) {
        auto player = std::make_unique<PlayerShell>(options.player);
        sleepMs(1500); // the SoundFont loads and the audio starts
        source = std::move(player);
    } else {
        source = std::make_unique<BuiltInSynth>(options.audio);
    }
    // One note first: the first note of a program may find its SoundFont samples paged out.
    // Left out where the first note after a silence is what is measured.
    if (options.warmUp) {
        timeOnePress(monitor, *source, 150);
        sleepMs(options.intervalMs);
    }

    std::vector<double> latencies;
    int lost = 0;
    int notQuiet = 0;
    for (int i = 0; i < options.presses; ++i) {
        const Clock::time_point now = Clock::now();
        if (monitor.peakBetween(now - std::chrono::milliseconds(30), now) > kOnsetLevel) {
            ++notQuiet; // the last note still sounds: its onset could not be told apart
        }
        const Clock::time_point begin = Clock::now();
        const std::optional<double> latency = timeOnePress(monitor, *source, 150);
        if (latency) {
            latencies.push_back(*latency);
            std::printf("press_ms %.3f %d\n", *latency, i);
        } else {
            ++lost;
        }
        const double spent = msBetween(begin, Clock::now());
        sleepMs(std::max(0.0, options.intervalMs - spent));
        monitor.clear();
    }
    if (latencies.empty()) {
        std::printf("no press was heard\n");
        return 1;
    }
    std::printf("presses %zu lost %d not_quiet_before %d\n", latencies.size(), lost, notQuiet);
    std::printf("median_ms %.2f p90_ms %.2f p99_ms %.2f max_ms %.2f\n", percentile(latencies, 0.5),
                percentile(latencies, 0.9), percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()));
    return 0;
}

constexpr int kChord[] = {48, 52, 55, 60};

// Runs of frames below silenceLevel longer than minFrames in peaks.
void reportSilences(const std::vector<float>& peaks, std::size_t minFrames) {
    constexpr float silenceLevel = 1e-4f; // −80 dBFS: an organ chord never rests there for 1 ms
    std::size_t runs = 0;
    std::size_t longest = 0;
    std::size_t run = 0;
    std::size_t unknown = 0;
    for (float peak : peaks) {
        if (peak == kUnknown) {
            ++unknown;
            run = 0;
            continue;
        }
        if (peak < silenceLevel) {
            ++run;
            continue;
        }
        if (run > minFrames) {
            ++runs;
        }
        longest = std::max(longest, run);
        run = 0;
    }
    if (run > minFrames) {
        ++runs; // ends silent: the sound stopped before the chord did
    }
    longest = std::max(longest, run);
    std::printf("frames %zu seconds %.1f silent_runs_over_1ms %zu longest_silence_ms %.2f "
                "unrecorded_frames %zu\n",
                peaks.size(), static_cast<double>(peaks.size()) / kRate, runs,
                1000.0 * static_cast<double>(longest) / kRate, unknown);
}

int runChord(const Options& options) {
    MonitorRecorder monitor(options.sink);
    const auto holdChord = [&](auto&& send) {
        for (int note : kChord) {
            send(note, true);
        }
        sleepMs(500); // the attack is not part of the sustained chord
        const Clock::time_point from = Clock::now();
        // Two seconds more than measured: the recording may lag behind under load.
        sleepMs(options.seconds * 1000.0 + 2000.0);
        std::vector<float> peaks = monitor.peaksFrom(from);
        const auto frames = static_cast<std::size_t>(options.seconds * kRate);
        peaks.resize(std::min(peaks.size(), frames));
        for (int note : kChord) {
            send(note, false);
        }
        reportSilences(peaks, kRate / 1000);
    };
    if (!options.player.empty()) {
        PlayerShell player(options.player);
        sleepMs(1500);
        player.say("prog 0 19\n");
        holdChord([&](int note, bool on) {
            player.say((on ? "noteon 0 " + std::to_string(note) + " 100\n"
                           : "noteoff 0 " + std::to_string(note) + "\n"));
        });
        return 0;
    }
    LiveAudioSettings audio = options.audio;
    audio.realtime = options.realtime;
    audio.pauseWhenQuiet = !options.keepRunning;
    BuiltInSynth synth(audio);
    synth.send(0x13C0); // program 19, church organ
    holdChord([&](int note, bool on) {
        synth.send(static_cast<std::uint32_t>((on ? 0x90 : 0x80) | (note << 8) | (100 << 16)));
    });
    return 0;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int runIdle(const Options& options) {
    LiveAudioSettings audio = options.audio;
    audio.pauseWhenQuiet = !options.keepRunning;
    BuiltInSynth synth(audio);
    {
        MonitorRecorder monitor(options.sink);
        timeOnePress(monitor, synth, 150);
    }
    // No recorder while the process idles: it would wake a thousand times a second itself.
    sleepMs(10000);
    const double before = processCpuSeconds();
    const Clock::time_point from = Clock::now();
    sleepMs((options.seconds - 10) * 1000.0);
    const double cpu = processCpuSeconds() - before;
    const double wall = msBetween(from, Clock::now()) / 1000.0;
    std::printf("idle_cpu_percent %.3f (over %.0f s, the whole process)\n", 100.0 * cpu / wall,
                wall);
    MonitorRecorder monitor(options.sink);
    sleepMs(300);
    const std::optional<double> latency = timeOnePress(monitor, synth, 150);
    std::printf("first_note_after_silence_ms %s\n",
                latency ? std::to_string(*latency).c_str() : "not heard");
    return 0;
}

Options parse(int argc, char** argv) {
    Options options;
    if (argc < 2) {
        std::fprintf(stderr, "usage: see the comment at the top of sound_path_probe.cpp\n");
        std::exit(2);
    }
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "probe: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--sink") {
            options.sink = value();
        } else if (arg == "--window-key") {
            options.windowKey = value();
        } else if (arg == "--presses") {
            options.presses = std::stoi(value());
        } else if (arg == "--interval-ms") {
            options.intervalMs = std::stod(value());
        } else if (arg == "--seconds") {
            options.seconds = std::stod(value());
        } else if (arg == "--no-realtime") {
            options.realtime = false;
        } else if (arg == "--period") {
            options.audio.periodSize = std::stoi(value());
        } else if (arg == "--periods") {
            options.audio.periods = std::stoi(value());
        } else if (arg == "--no-warm-up") {
            options.warmUp = false;
        } else if (arg == "--keep-running") {
            options.keepRunning = true;
        } else if (arg == "--player") {
            options.player.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr, "probe: unknown option %s\n", arg.c_str());
            std::exit(2);
        }
    }
    return options;
}

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // The probe's own clock readings must not wait behind the load on the machine either; the
    // program and the player it measures run as they would for a user.
    sched_param param{};
    param.sched_priority = 15;
    if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0) {
        std::fprintf(stderr, "probe: runs without real-time priority; figures are noisier\n");
    }
    const tastoria::Options options = tastoria::parse(argc, argv);
    if (options.command == "latency") {
        return tastoria::runLatency(options);
    }
    if (options.command == "chord") {
        return tastoria::runChord(options);
    }
    if (options.command == "idle") {
        return tastoria::runIdle(options);
    }
    std::fprintf(stderr, "probe: unknown command %s\n", options.command.c_str());
    return 2;
}
