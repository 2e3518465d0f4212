// Practice figures. First, printed: recovery from a fault in both modes. Scripted performances of
// ten scores (the demo and nine made here with chords, runs, rests, octave and transposition
// words) are graded clean and with one fault (a wrong key, a skipped chord, an extra chord) at
// each of 20 places; a place recovers when every chord after the fault is matched as in the clean
// performance: with the same offsets in rhythm mode, completed (and as clean) in wait mode. Then,
// by Google Benchmark: grading a performance of 10,000 notes in each mode, and handing a played
// note from the key path to the practice thread.
#include "app/practice_expectation.h"
#include "score/performance_grading.h"
#include "score/practice_driver.h"
#include "score/real_clock.h"
#include "support/quiet_practice_listener.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tastoria {
namespace {

constexpr int kPlaces = 20;

// A small deterministic generator, so the figures are the same at every run.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next() {
        m_state = m_state * 1664525U + 1013904223U;
        return m_state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

std::string madeScore(std::uint32_t seed, int steps) {
    static const std::string keys = "1234567890qwertyuiopasdfghjklzxcvbnm,./;";
    static const std::vector<std::string> words = {gbk("八加"), gbk("八减"), gbk("调D*"),
                                                   gbk("调C*"), gbk("调F*")};
    Lcg random(seed);
    std::string text;
    auto key = [&] {
        return std::string(1, keys[static_cast<std::size_t>(random.below(40))]);
    };
    for (int i = 0; i < steps; ++i) {
        int kind = random.below(20);
        if (kind < 11) {
            text += key();
        } else if (kind < 14) {
            text += "(" + key() + key() + key() + ")";
        } else if (kind < 15) {
            text += "{" + key() + key() + key() + "}";
        } else if (kind < 17) {
            text += "-";
        } else if (kind < 18) {
            text += words[static_cast<std::size_t>(random.below(5))];
        } else {
            text += "\r\n";
        }
    }
    return text;
}

std::vector<std::string> scores() {
    std::vector<std::string> all;
    std::optional<std::string> demo = readFileBytes(TASTORIA_DEMO_SCORE);
    if (demo) {
        all.push_back(*demo);
    }
    for (std::uint32_t seed = 1; all.size() < 10; ++seed) {
        all.push_back(madeScore(seed, 80 + 40 * static_cast<int>(seed)));
    }
    return all;
}

// A performance on the score's own time, delayed by 40 ms, each chord's later notes 0 … 30 ms
// after its first (a hand never strikes a chord at one instant) and a run's notes ±10 ms off.
std::vector<PlayedNote> cleanPerformance(const PracticeScore& score, std::uint32_t seed) {
    Lcg random(seed);
    std::vector<PlayedNote> played;
    for (const ExpectedChord& chord : score.chords) {
        for (std::size_t n = 0; n < chord.notes.size(); ++n) {
            const ExpectedNote& note = chord.notes[n];
            double spread = 0;
            if (n > 0) {
                spread = note.offsetMs > 0 ? random.below(21) - 10 + 10 : random.below(31);
            }
            played.push_back({40 + chord.ms + note.offsetMs + spread, note.pitch});
        }
    }
    std::stable_sort(played.begin(), played.end(),
                     [](const PlayedNote& a, const PlayedNote& b) { return a.ms < b.ms; });
    return played;
}

bool chordHas(const PracticeScore& score, std::size_t chord, int pitch) {
    if (chord >= score.chords.size()) {
        return false;
    }
    for (const ExpectedNote& note : score.chords[chord].notes) {
        if (note.pitch == pitch) {
            return true;
        }
    }
    return false;
}

// A pitch near chord p's first note that none of the chords around p strikes.
int strangePitch(const PracticeScore& score, std::size_t p, int from) {
    for (int pitch = from;; pitch = pitch >= 120 ? 21 : pitch + 1) {
        bool near = false;
        for (std::size_t k = p >= 2 ? p - 2 : 0; k <= p + 3; ++k) {
            near = near || chordHas(score, k, pitch);
        }
        if (!near) {
            return pitch;
        }
    }
}

enum class Fault { WrongKey, SkippedChord, ExtraChord };

std::vector<PlayedNote> withFault(const PracticeScore& score, std::vector<PlayedNote> played,
                                  std::size_t p, Fault fault) {
    const ExpectedChord& chord = score.chords[p];
    const double between = 40 + (chord.ms + score.chords[p + 1].ms) / 2;
    const int first = chord.notes.front().pitch;
    switch (fault) {
    case Fault::WrongKey:
        played.push_back({between, strangePitch(score, p, first + 1)});
        break;
    case Fault::SkippedChord: {
        const double start = 40 + chord.ms;
        const double end = 40 + score.chords[p + 1].ms;
        std::erase_if(played, [&](const PlayedNote& note) {
            return note.ms >= start && note.ms < end && chordHas(score, p, note.pitch);
        });
        break;
    }
    case Fault::ExtraChord: {
        const int a = strangePitch(score, p, first + 1);
        const int b = strangePitch(score, p, a + 3);
        played.push_back({between, a});
        played.push_back({between + 5, b});
        break;
    }
    }
    std::stable_sort(played.begin(), played.end(),
                     [](const PlayedNote& x, const PlayedNote& y) { return x.ms < y.ms; });
    return played;
}

// Places spread over the score where a fault can be told apart from the music: the chord after
// the place shares no pitch with the chord at it (skipping one of two equal chords is the same
// performance as skipping the other).
std::vector<std::size_t> places(const PracticeScore& score) {
    std::vector<std::size_t> usable;
    for (std::size_t p = 1; p + 2 < score.chords.size(); ++p) {
        bool shared = false;
        for (const ExpectedNote& note : score.chords[p + 1].notes) {
            shared = shared || chordHas(score, p, note.pitch);
        }
        if (!shared) {
            usable.push_back(p);
        }
    }
    std::vector<std::size_t> chosen;
    for (int i = 0; i < kPlaces && !usable.empty(); ++i) {
        chosen.push_back(usable[usable.size() * static_cast<std::size_t>(i) / kPlaces]);
    }
    return chosen;
}

bool rhythmRecovers(const RhythmResult& clean, const RhythmResult& faulty, std::size_t p) {
    for (std::size_t k = p + 1; k < clean.chords.size(); ++k) {
        for (std::size_t n = 0; n < clean.chords[k].notes.size(); ++n) {
            const GradedNote& a = clean.chords[k].notes[n];
            const GradedNote& b = faulty.chords[k].notes[n];
            if (!a.offsetMs || !b.offsetMs || std::fabs(*a.offsetMs - *b.offsetMs) > 1e-9) {
                return false;
            }
        }
    }
    return true;
}

// The chord current when the fault came (p + 1 after a wrong key or an extra chord between p and
// p + 1) is not clean by the rules; every chord after it must be as in the clean run.
bool waitRecovers(const WaitResult& clean, const WaitResult& faulty, std::size_t p) {
    for (std::size_t k = p + 1; k < clean.chordCompleted.size(); ++k) {
        if (!faulty.chordCompleted[k] ||
            (k > p + 1 && faulty.chordClean[k] != clean.chordClean[k])) {
            return false;
        }
    }
    return true;
}

void printRecovery() {
    const char* faultNames[] = {"wrong key", "skipped chord", "extra chord"};
    int recovered[2][3] = {};
    int tried[2][3] = {};
    std::size_t notes = 0;
    std::uint32_t seed = 7;
    for (const std::string& text : scores()) {
        std::string error;
        std::optional<PracticeScore> score = practiceScore(text, {}, {}, error);
        if (!score || score->chords.size() < 4) {
            std::printf("a score gave no chords: %s\n", error.c_str());
            continue;
        }
        const std::vector<PlayedNote> clean = cleanPerformance(*score, seed++);
        notes += clean.size();
        const RhythmResult cleanRhythm = gradeRhythm(*score, clean, {});
        const WaitResult cleanWait = gradeWait(*score, clean);
        for (std::size_t p : places(*score)) {
            for (int f = 0; f < 3; ++f) {
                std::vector<PlayedNote> faulty = withFault(*score, clean, p, static_cast<Fault>(f));
                ++tried[0][f];
                ++tried[1][f];
                recovered[0][f] += rhythmRecovers(cleanRhythm, gradeRhythm(*score, faulty, {}), p);
                recovered[1][f] += waitRecovers(cleanWait, gradeWait(*score, faulty), p);
            }
        }
    }
    std::printf("recovery over %zu played notes of 10 scores (the demo and nine made):\n", notes);
    for (int mode = 0; mode < 2; ++mode) {
        for (int f = 0; f < 3; ++f) {
            std::printf("  %-6s %-13s %3d of %3d places recovered (%.1f %%)\n",
                        mode == 0 ? "rhythm" : "wait", faultNames[f], recovered[mode][f],
                        tried[mode][f], 100.0 * recovered[mode][f] / std::max(1, tried[mode][f]));
        }
    }
}

// About 10,000 notes: the demo score again and again.
struct LongPerformance {
    PracticeScore score;
    std::vector<PlayedNote> played;
};

const LongPerformance& longPerformance() {
    static const LongPerformance performance = [] {
        std::string text;
        std::string demo = readFileBytes(TASTORIA_DEMO_SCORE).value_or("qwe(rt)y");
        LongPerformance made;
        while (true) {
            text += demo + "\r\n";
            std::string error;
            std::optional<PracticeScore> score = practiceScore(text, {}, {}, error);
            if (!score) {
                break;
            }
            made.score = *score;
            made.played = cleanPerformance(made.score, 3);
            if (made.played.size() >= 10'000) {
                break;
            }
        }
        return made;
    }();
    return performance;
}

void BM_GradeRhythm10000Notes(benchmark::State& state) {
    const LongPerformance& performance = longPerformance();
    for (auto _ : state) {
        RhythmResult result = gradeRhythm(performance.score, performance.played, {});
        benchmark::DoNotOptimize(result.perfect);
    }
    state.counters["notes"] = static_cast<double>(performance.played.size());
}
BENCHMARK(BM_GradeRhythm10000Notes)->Unit(benchmark::kMillisecond);

void BM_GradeWait10000Notes(benchmark::State& state) {
    const LongPerformance& performance = longPerformance();
    for (auto _ : state) {
        WaitResult result = gradeWait(performance.score, performance.played);
        benchmark::DoNotOptimize(result.clean);
    }
    state.counters["notes"] = static_cast<double>(performance.played.size());
}
BENCHMARK(BM_GradeWait10000Notes)->Unit(benchmark::kMillisecond);

// What practice adds to the key path: handing a played note to the practice thread (the clock
// read, the queue, the wake-up), while that thread follows a long score in wait mode.
void BM_HandANoteToPractice(benchmark::State& state) {
    RealClock clock;
    QuietPracticeListener listener;
    PracticeDriver driver(clock);
    driver.start(
        std::make_unique<PracticeSession>(longPerformance().score, PracticeSettings{}, listener));
    int i = 0;
    for (auto _ : state) {
        driver.notePlayed(20 + (i++ & 7)); // pitches the score never asks for: it never ends
    }
    driver.stop();
}
BENCHMARK(BM_HandANoteToPractice)->Unit(benchmark::kMicrosecond)->Iterations(100000);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    tastoria::printRecovery();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
