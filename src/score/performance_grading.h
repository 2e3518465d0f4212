#pragma once

#include "score/practice_score.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// How far from its due time a note may come and still be graded perfect, good or ok; every edge
// is inclusive. Settings, in milliseconds.
struct GradingWindows {
    double perfectMs = 35.0;
    double goodMs = 80.0;
    double okMs = 150.0;
};

// A note-on that the learner played: from the live keyboard, an outside MIDI keyboard or a MIDI
// file. Only note-ons with a velocity above 0 are played notes.
struct PlayedNote {
    double ms = 0.0; // on the performance's own clock, in time order
    int pitch = 0;
};

enum class NoteVerdict { Perfect, Good, Ok, Missed };

// "perfect", "good", "ok", "missed".
const char* verdictName(NoteVerdict verdict);

// The verdict of an offset (played − due) under the windows; Missed beyond the ok window.
NoteVerdict verdictOf(double offsetMs, const GradingWindows& windows);

struct GradedNote {
    int pitch = 0;
    std::optional<double> offsetMs; // played − due (negative: early); none when missed
    NoteVerdict verdict = NoteVerdict::Missed;
};

struct GradedChord {
    double dueMs = 0.0; // when the chord's first note was due, on the performance's clock
    std::vector<GradedNote> notes;
};

// One line of the score and how it went: the lines with the lowest accuracy are the ones to
// practise again.
struct LineResult {
    int line = 0; // 0-based
    // The line in the played text, from its start to its last chord's end: what to select for a
    // loop of the line (its octave and transposition words included).
    std::size_t textStart = 0;
    std::size_t textEnd = 0;
    int expected = 0;           // notes (rhythm) or chords (wait) of the line
    int good = 0;               // matched notes (rhythm) or clean chords (wait)
    double accuracy = 100.0;    // good / expected × 100
    double meanAbsOffsetMs = 0; // rhythm: over the matched notes of the line
};

// Rhythm mode. The first chord is due at startMs; chord k is due at the played time of the last
// earlier chord with a matched note (its earliest matched note less that note's offset inside
// its step) plus the score's time between the two chords × 100 / speed, or, while no chord has
// been matched, at the first chord's due time plus the score's time from the first chord. Each
// expected note takes the earliest unmatched played note of its pitch within the ok window of
// its due time.
struct RhythmResult {
    int notes = 0;
    int perfect = 0;
    int good = 0;
    int ok = 0;
    int missed = 0;
    int wrong = 0;             // played notes that matched nothing
    double accuracy = 0.0;     // matched / notes × 100 (0 for a score without notes)
    double meanOffsetMs = 0.0; // over the matched notes; negative: early on the whole
    double meanAbsOffsetMs = 0.0;
    std::vector<GradedChord> chords;
    std::vector<LineResult> lines; // every line with notes, in score order
};

struct RhythmOptions {
    double speedPercent = 100.0; // 25 … 150
    // When the first chord is due; none: at the first played note whose pitch is in the first
    // chord, or the first played note when none is (0 with no played notes).
    std::optional<double> startMs;
    GradingWindows windows;
};

RhythmResult gradeRhythm(const PracticeScore& score, const std::vector<PlayedNote>& played,
                         const RhythmOptions& options);

// What one played note did in wait mode.
enum class WaitStep {
    Counted,   // a pitch of the current chord; the chord still waits for others
    Completed, // completed the current chord; the next one is current
    SkippedTo, // a pitch of the next chord: the current one is missed, this counts for the next
    Wrong,     // any other note (also every note after the last chord)
};

// Wait mode. Accuracy = chords completed with no wrong note / chords × 100; tempo = the score's
// time from the first to the last completed chord / the played time from the first note of the
// first completed chord to the note that completed the last one × 100 (none with fewer than two
// completed chords).
struct WaitResult {
    int chords = 0;
    int clean = 0;
    int completed = 0;
    int missedChords = 0; // chords − completed: skipped ones and those never reached
    int wrong = 0;
    double accuracy = 0.0;
    std::optional<double> tempoPercent;
    std::vector<bool> chordCompleted; // per chord
    std::vector<bool> chordClean;     // per chord
    std::vector<LineResult> lines;
};

// Follows a learner through the chords of a score in wait mode, one played note at a time: the
// same rules whether the notes come live or from a file. Not thread-safe; one caller.
class WaitFollower {
public:
    explicit WaitFollower(const PracticeScore& score);

    WaitStep notePlayed(const PlayedNote& note);

    // The index of the chord being waited for; chords().size() once the last one is done.
    std::size_t current() const { return m_current; }
    bool finished() const { return m_current >= m_score->chords.size(); }

    // The result so far (chords not reached count as missed).
    WaitResult result() const;

private:
    bool inChord(std::size_t chord, int pitch) const;
    void becomeCurrent(std::size_t chord);
    void strike(const PlayedNote& note);

    const PracticeScore* m_score;
    std::size_t m_current = 0;
    std::vector<int> m_struck; // pitches of the current chord struck since it became current
    bool m_wrongInCurrent = false;
    std::optional<double> m_currentFirstMs;
    std::vector<bool> m_completed;
    std::vector<bool> m_clean;
    int m_wrong = 0;
    std::optional<double> m_firstCompletedStartMs; // first note of the first completed chord
    std::optional<std::size_t> m_firstCompleted;
    std::optional<std::size_t> m_lastCompleted;
    double m_lastCompletedMs = 0.0;
};

WaitResult gradeWait(const PracticeScore& score, const std::vector<PlayedNote>& played);

// The lines to practise again: up to count lines below 100 % accuracy (or, at 100 %, with notes
// outside the perfect window), weakest first (lowest accuracy, then largest mean timing error).
std::vector<LineResult> weakestLines(const std::vector<LineResult>& lines, std::size_t count,
                                     const GradingWindows& windows = {});

// The JSON objects of `tastoria-cli practice --json` (one line, no spaces).
std::string rhythmResultJson(const RhythmResult& result);
std::string waitResultJson(const WaitResult& result);

} // namespace tastoria
