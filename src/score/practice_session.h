#pragma once

#include "score/performance_grading.h"
#include "score/practice_score.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tastoria {

enum class PracticeMode {
    Wait,   // "等待": the score waits for every note of the current chord
    Rhythm, // "节奏": the score keeps time at the chosen speed
};

// The tempo ladder of a looped passage: the first pass at startPercent, then up by stepPercent
// after each pass of thresholdPercent accuracy or better, up to goalPercent. Settings.
struct TempoLadder {
    bool on = false;
    int startPercent = 50;
    int stepPercent = 10;
    int thresholdPercent = 95;
    int goalPercent = 100;

    // The speed after a pass at speedPercent with accuracy: one step up (never past the goal)
    // when the accuracy reaches the threshold, otherwise the same.
    int nextSpeed(int speedPercent, double accuracy) const;
};

inline constexpr int kSlowestPracticePercent = 25;
inline constexpr int kFastestPracticePercent = 150;

struct PracticeSettings {
    PracticeMode mode = PracticeMode::Wait;
    int speedPercent = 100; // rhythm mode, 25 … 150 (with the ladder on, the ladder's start wins)
    GradingWindows windows;
    bool metronome = false; // rhythm mode: a click every metronomeEvery steps
    int metronomeEvery = 1; // 1 … 16
    int countInClicks = 4;  // rhythm mode: clicks metronomeEvery steps apart before each pass
    bool loop = false;      // practise the passage again and again until stopped
    TempoLadder ladder;     // only with loop
};

// The result of one run (one pass of a loop).
struct PracticeRunResult {
    PracticeMode mode = PracticeMode::Wait;
    int pass = 1; // 1-based
    int speedPercent = 100;
    double accuracy = 0.0;
    double meanOffsetMs = 0.0;    // rhythm; negative: the player tends to be early
    double meanAbsOffsetMs = 0.0; // rhythm
    std::optional<RhythmResult> rhythm;
    std::optional<WaitResult> wait;
    std::vector<LineResult> weakestLines; // up to three, weakest first
};

// What a practice shows and sounds. Called on the practice's own thread (see PracticeDriver),
// never on the key path: an implementation posts widget changes to the GUI thread and never
// waits for it.
class PracticeListener {
public:
    virtual ~PracticeListener() = default;

    // The keys to light: the next chord (an index into the PracticeScore's chords, whose notes
    // also name the keys auto-play strikes for them) with its pitches, and the pitches of the
    // chord after it (empty after the last). Sent whenever they change; no chord and both empty
    // when nothing is to be played.
    virtual void showChords(std::optional<std::size_t> chord, const std::vector<int>& next,
                            const std::vector<int>& afterNext) = 0;

    // The step of the score text being practised (GBK byte offsets of the played text), for the
    // score box to mark.
    virtual void showStep(std::size_t textStart, std::size_t textEnd) = 0;

    // A played note: right when its pitch belongs to the chord being played, otherwise wrong
    // (the flash of the key).
    virtual void noteHeard(int pitch, bool right) = 0;

    // A metronome or count-in click; accent on the first click of a count-in. The click is
    // sound: send it at once (see metronomeClick in app/), do not post it.
    virtual void click(bool accent) = 0;

    // The speed in force changed (the ladder moved, or a pass began).
    virtual void speedChanged(int percent) = 0;

    // A run or a pass ended.
    virtual void runFinished(const PracticeRunResult& result) = 0;

    // The practice is over (the last run without a loop, or a stop).
    virtual void practiceEnded() = 0;
};

// One practice of a score or a passage: waiting, the count-in, the metronome, loops and the
// ladder, graded by the rules of performance_grading.h. It keeps no clock and no thread: its
// caller gives every call the time now (milliseconds on one monotonic clock), feeds played notes
// in time order and calls advance when nextWakeMs says, so tests run it on scripted times and
// PracticeDriver runs it on the player's clock. Not thread-safe; one caller at a time.
class PracticeSession {
public:
    PracticeSession(PracticeScore score, PracticeSettings settings, PracticeListener& listener);

    // Begins the first run at nowMs (the count-in of a rhythm run starts at once).
    void start(double nowMs);

    // A note-on with a velocity above 0 at ms (not before the previous one).
    void notePlayed(int pitch, double ms);

    // Does what is due by nowMs: clicks, lights, the end of a run and the start of the next pass.
    void advance(double nowMs);

    // When advance is next needed; none while only a played note can move the practice on.
    std::optional<double> nextWakeMs() const;

    // Ends the practice; a run under way hands its result when anything was played in it.
    void stop(double nowMs);

    bool ended() const { return m_ended; }
    int speedPercent() const { return m_speed; }
    const std::vector<PracticeRunResult>& results() const { return m_results; }
    const PracticeSettings& settings() const { return m_settings; }

private:
    void beginRun(double nowMs);
    void finishRun(double nowMs, bool mayLoop);
    void advanceRhythm(double nowMs);
    void showWaitChords();
    void showRhythmChords(double nowMs);
    void show(std::optional<std::size_t> chord);
    bool matchRhythmNote(int pitch, double ms);
    // When something at the score's own time scoreMs falls due on the performance's clock,
    // following the player's tempo from the last chord with a matched note before chord
    // (all chords: before the end).
    double dueAt(double scoreMs, std::size_t beforeChord) const;
    double dueOf(std::size_t chord) const;
    double closeOf(std::size_t chord) const;
    double stepMs() const;
    std::optional<std::size_t> chordToLight() const;

    PracticeScore m_score;
    PracticeSettings m_settings;
    PracticeListener& m_listener;
    int m_speed = 100;
    int m_pass = 0;
    bool m_running = false;
    bool m_ended = false;
    std::vector<PracticeRunResult> m_results;

    // The run under way.
    std::vector<PlayedNote> m_played;
    std::optional<WaitFollower> m_follower;
    double m_runStartMs = 0.0;
    double m_firstDueMs = 0.0;
    int m_countInLeft = 0;
    double m_nextClickMs = 0.0;
    std::size_t m_nextMetronomeStep = 0;
    std::size_t m_nextChord = 0; // rhythm: the first chord whose window is still open
    // Rhythm, as the notes come: which expected notes a played note has taken, and for each
    // chord with a match the played time of its step (its first match less that note's offset).
    std::vector<std::vector<bool>> m_matched;
    std::vector<std::optional<double>> m_anchorMs;
    std::optional<std::size_t> m_litChord;
    bool m_lit = false;
};

} // namespace tastoria
