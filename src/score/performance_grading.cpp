/*
 * Grades a learner's played notes against a practice score in two modes. Rhythm mode pairs each
 * expected note with a played note of the same pitch that falls inside the ok window of its due
 * time. Each due time is measured from the latest chord that had a match, so the grading follows
 * the learner's own tempo. Wait mode feeds notes one at a time through a WaitFollower that steps
 * chord by chord. Both modes collect per-line counts in LineTally maps keyed by line number, so
 * linesOf returns lines in ascending line order. The JSON writers build on appendField, which
 * always leaves a trailing comma for the next key.
 */
#include "score/performance_grading.h"

#include "text/json_number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace tastoria {
namespace {

// Offsets are sums of products of fractions: an edge that is exact on paper may come out a few
// ulps beyond it. The windows are inclusive, so such a note is inside.
constexpr double kEdgeTolerance = 1e-9;

// Early and late count alike through fabs. An offset of 35.0000000001 against a 35 ms window is
// still inside.
bool within(double offsetMs, double windowMs) {
    return std::fabs(offsetMs) <= windowMs + kEdgeTolerance;
}

// The played notes in time order (a stable sort keeps the order of notes at one time).
std::vector<PlayedNote> inTimeOrder(const std::vector<PlayedNote>& played) {
    // Sorts a copy so the caller's vector stays as it was.
    std::vector<PlayedNote> sorted = played;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PlayedNote& a, const PlayedNote& b) { return a.ms < b.ms; });
    return sorted;
}

// textStart starts at the largest size_t and textEnd at 0, so the first cover() takes the first
// chord's own bounds.
struct LineTally {
    std::size_t textStart = std::numeric_limits<std::size_t>::max();
    std::size_t textEnd = 0;
    int expected = 0;
    int good = 0;
    double absOffsetSum = 0.0;
    int offsets = 0;

    void cover(const ExpectedChord& chord) {
        textStart = std::min(textStart, chord.lineStart);
        textEnd = std::max(textEnd, chord.textEnd);
    }
};

// A line with no expected notes gets 100, not a division by zero. For example, 3 good of 4
// expected gives 75.
std::vector<LineResult> linesOf(const std::map<int, LineTally>& tallies) {
    std::vector<LineResult> lines;
    for (const auto& [line, tally] : tallies) {
        LineResult result;
        result.line = line;
        result.textStart = tally.textStart;
        result.textEnd = tally.textEnd;
        result.expected = tally.expected;
        result.good = tally.good;
        result.accuracy = tally.expected > 0 ? 100.0 * tally.good / tally.expected : 100.0;
        result.meanAbsOffsetMs = tally.offsets > 0 ? tally.absOffsetSum / tally.offsets : 0.0;
        lines.push_back(result);
    }
    return lines;
}

// The value goes out as a JSON number, and ints convert to double. The trailing comma means
// another key must always follow.
void appendField(std::string& out, const char* name, double value) {
    out += '"';
    out += name;
    out += "\":";
    appendJsonNumber(out, value);
    out += ',';
}

} // namespace

// Missed, and any value outside the enum, reaches the return below.
const char* verdictName(NoteVerdict verdict) {
    switch (verdict) {
    case NoteVerdict::Perfect:
        return "perfect";
    case NoteVerdict::Good:
        return "good";
    case NoteVerdict::Ok:
        return "ok";
    case NoteVerdict::Missed:
        break;
    }
    return "missed";
}

// Tests the windows from narrowest to widest, and the first that holds wins. With the defaults an
// offset of -60 fails perfect (35) and passes good (80).
NoteVerdict verdictOf(double offsetMs, const GradingWindows& windows) {
    if (within(offsetMs, windows.perfectMs)) {
        return NoteVerdict::Perfect;
    }
    if (within(offsetMs, windows.goodMs)) {
        return NoteVerdict::Good;
    }
    if (within(offsetMs, windows.okMs)) {
        return NoteVerdict::Ok;
    }
    return NoteVerdict::Missed;
}

RhythmResult gradeRhythm(const PracticeScore& score, const std::vector<PlayedNote>& played,
                         const RhythmOptions& options) {
    const std::vector<PlayedNote> notes = inTimeOrder(played);
    // At 50 % speed the scale is 2, so score time is doubled. The clamp to 1 keeps a zero or
    // negative speed from dividing by zero; a speed of 0 gives a scale of 100.
    const double scale = 100.0 / std::max(options.speedPercent, 1.0);
    const double okMs = options.windows.okMs;

    // The played notes of each pitch, in time order.
    std::array<std::vector<std::size_t>, 128> byPitch;
    // Indices are pushed in time order, so each pitch's list is sorted by time, which lower_bound
    // below relies on. A pitch outside 0..127 is never matched and ends up counted as wrong.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].pitch >= 0 && notes[i].pitch < 128) {
            byPitch[static_cast<std::size_t>(notes[i].pitch)].push_back(i);
        }
    }
    // Marks played notes already taken, so each one matches at most one expected note.
    std::vector<bool> used(notes.size(), false);

    double firstDue = 0.0;
    // An explicit start wins. Otherwise the first played note of a first-chord pitch is used, else
    // the first played note, else 0.
    if (options.startMs) {
        firstDue = *options.startMs;
    } else if (!notes.empty()) {
        firstDue = notes.front().ms;
        if (!score.chords.empty()) {
            const ExpectedChord& first = score.chords.front();
            auto inFirst = std::find_if(notes.begin(), notes.end(), [&first](const PlayedNote& n) {
                return std::any_of(first.notes.begin(), first.notes.end(),
                                   [&n](const ExpectedNote& e) { return e.pitch == n.pitch; });
            });
            if (inFirst != notes.end()) {
                firstDue = inFirst->ms;
            }
        }
    }

    RhythmResult result;
    std::map<int, LineTally> tallies;
    // The index of the latest chord with at least one matched note. Later due times are measured
    // from its played time.
    std::optional<std::size_t> anchor;
    double anchorPlayedMs = 0.0;
    double offsetSum = 0.0;
    double absOffsetSum = 0.0;
    int matched = 0;
    for (std::size_t k = 0; k < score.chords.size(); ++k) {
        const ExpectedChord& chord = score.chords[k];
        GradedChord graded;
        // Suppose the anchor chord sits at score 1000 ms and was played at 2100, and this chord
        // sits at score 1500 with scale 1. Its due time is then 2100 + 500 = 2600.
        graded.dueMs = anchor ? anchorPlayedMs + (chord.ms - score.chords[*anchor].ms) * scale
                              : firstDue + (chord.ms - score.chords.front().ms) * scale;
        // operator[] creates a zeroed tally the first time a line appears.
        LineTally& tally = tallies[chord.line];
        tally.cover(chord);
        std::optional<double> earliestPlayed;
        double earliestStepOffset = 0.0;
        for (const ExpectedNote& expected : chord.notes) {
            ++result.notes;
            ++tally.expected;
            GradedNote note{expected.pitch, std::nullopt, NoteVerdict::Missed};
            // The note's offset inside its step is scaled by tempo too.
            const double due = graded.dueMs + expected.offsetMs * scale;
            if (expected.pitch >= 0 && expected.pitch < 128) {
                const std::vector<std::size_t>& candidates =
                    byPitch[static_cast<std::size_t>(expected.pitch)];
                // Starts the scan at the first candidate no earlier than 1 ms before the window.
                // The 1 ms margins on both ends only widen the scan; within() decides the exact
                // edge.
                auto it = std::lower_bound(
                    candidates.begin(), candidates.end(), due - okMs - 1.0,
                    [&notes](std::size_t index, double ms) { return notes[index].ms < ms; });
                for (; it != candidates.end() && notes[*it].ms <= due + okMs + 1.0; ++it) {
                    const double offset = notes[*it].ms - due;
                    // A note already taken by an earlier expected note is passed over for the next
                    // later one. This yields the earliest unmatched note in the window.
                    if (used[*it] || !within(offset, okMs)) {
                        continue;
                    }
                    used[*it] = true;
                    note.offsetMs = offset;
                    note.verdict = verdictOf(offset, options.windows);
                    // Keeps the chord's earliest matched note and its step offset. A note played
                    // at 2110 with a step offset of 20 puts the anchor at 2090.
                    if (!earliestPlayed || notes[*it].ms < *earliestPlayed) {
                        earliestPlayed = notes[*it].ms;
                        earliestStepOffset = expected.offsetMs * scale;
                    }
                    break;
                }
            }
            switch (note.verdict) {
            case NoteVerdict::Perfect:
                ++result.perfect;
                break;
            case NoteVerdict::Good:
                ++result.good;
                break;
            case NoteVerdict::Ok:
                ++result.ok;
                break;
            case NoteVerdict::Missed:
                ++result.missed;
                break;
            }
            // Every matched note counts as good for the line, whatever its verdict.
            if (note.offsetMs) {
                ++matched;
                ++tally.good;
                offsetSum += *note.offsetMs;
                absOffsetSum += std::fabs(*note.offsetMs);
                tally.absOffsetSum += std::fabs(*note.offsetMs);
                ++tally.offsets;
            }
            graded.notes.push_back(note);
        }
        // A chord with no match leaves the anchor where it was, so the next chord is still timed
        // from the last matched one.
        if (earliestPlayed) {
            anchor = k;
            anchorPlayedMs = *earliestPlayed - earliestStepOffset;
        }
        result.chords.push_back(std::move(graded));
    }
    // Every played note that no expected note took, including pitches outside 0..127.
    result.wrong = static_cast<int>(std::count(used.begin(), used.end(), false));
    result.accuracy = result.notes > 0 ? 100.0 * matched / result.notes : 0.0;
    result.meanOffsetMs = matched > 0 ? offsetSum / matched : 0.0;
    result.meanAbsOffsetMs = matched > 0 ? absOffsetSum / matched : 0.0;
    result.lines = linesOf(tallies);
    return result;
}

// One completed flag and one clean flag per chord, all false until a chord completes.
WaitFollower::WaitFollower(const PracticeScore& score)
    : m_score(&score), m_completed(score.chords.size(), false),
      m_clean(score.chords.size(), false) {}

// Answers false past the end, so notePlayed can safely ask about m_current + 1 at the last chord.
bool WaitFollower::inChord(std::size_t chord, int pitch) const {
    if (chord >= m_score->chords.size()) {
        return false;
    }
    const std::vector<ExpectedNote>& notes = m_score->chords[chord].notes;
    return std::any_of(notes.begin(), notes.end(),
                       [pitch](const ExpectedNote& note) { return note.pitch == pitch; });
}

// Clears everything that belongs to one chord: struck pitches, the wrong flag and the first strike
// time.
void WaitFollower::becomeCurrent(std::size_t chord) {
    m_current = chord;
    m_struck.clear();
    m_wrongInCurrent = false;
    m_currentFirstMs.reset();
}

// A repeated pitch is stored once, so striking one key twice cannot complete a two-note chord.
void WaitFollower::strike(const PlayedNote& note) {
    if (!m_currentFirstMs) {
        m_currentFirstMs = note.ms;
    }
    if (std::find(m_struck.begin(), m_struck.end(), note.pitch) == m_struck.end()) {
        m_struck.push_back(note.pitch);
    }
}

// A wrong note never advances and marks the current chord unclean. A pitch that is in both the
// current and the next chord counts for the current one. A next-chord pitch abandons the current
// chord, which stays not completed.
WaitStep WaitFollower::notePlayed(const PlayedNote& note) {
    if (finished()) {
        ++m_wrong;
        return WaitStep::Wrong;
    }
    WaitStep step = WaitStep::Counted;
    if (!inChord(m_current, note.pitch)) {
        if (!inChord(m_current + 1, note.pitch)) {
            ++m_wrong;
            m_wrongInCurrent = true;
            return WaitStep::Wrong;
        }
        becomeCurrent(m_current + 1);
        step = WaitStep::SkippedTo;
    }
    strike(note);
    // The chord completes once the number of distinct struck pitches reaches its note count.
    if (m_struck.size() < m_score->chords[m_current].notes.size()) {
        return step;
    }
    m_completed[m_current] = true;
    // The chord is clean only if no wrong note came since it became current.
    m_clean[m_current] = !m_wrongInCurrent;
    // Only the first completion sets the start of the tempo span.
    if (!m_firstCompleted) {
        m_firstCompleted = m_current;
        m_firstCompletedStartMs = m_currentFirstMs;
    }
    m_lastCompleted = m_current;
    m_lastCompletedMs = note.ms;
    becomeCurrent(m_current + 1);
    // A note that skips ahead and also completes the next chord, such as a one-note chord, reports
    // SkippedTo.
    return step == WaitStep::SkippedTo ? WaitStep::SkippedTo : WaitStep::Completed;
}

WaitResult WaitFollower::result() const {
    WaitResult result;
    const std::vector<ExpectedChord>& chords = m_score->chords;
    result.chords = static_cast<int>(chords.size());
    result.completed = static_cast<int>(std::count(m_completed.begin(), m_completed.end(), true));
    result.clean = static_cast<int>(std::count(m_clean.begin(), m_clean.end(), true));
    result.missedChords = result.chords - result.completed;
    result.wrong = m_wrong;
    result.accuracy = result.chords > 0 ? 100.0 * result.clean / result.chords : 0.0;
    // Tempo needs two different completed chords and a positive played span. A score span of 4000
    // ms played over 8000 ms gives 50.
    if (m_firstCompleted && m_lastCompleted && *m_lastCompleted != *m_firstCompleted &&
        m_firstCompletedStartMs && m_lastCompletedMs > *m_firstCompletedStartMs) {
        const double scoreSpan = chords[*m_lastCompleted].ms - chords[*m_firstCompleted].ms;
        result.tempoPercent = 100.0 * scoreSpan / (m_lastCompletedMs - *m_firstCompletedStartMs);
    }
    result.chordCompleted = m_completed;
    result.chordClean = m_clean;
    std::map<int, LineTally> tallies;
    // In wait mode a line counts chords, not notes, and meanAbsOffsetMs stays 0.
    for (std::size_t k = 0; k < chords.size(); ++k) {
        LineTally& tally = tallies[chords[k].line];
        tally.cover(chords[k]);
        ++tally.expected;
        tally.good += m_clean[k] ? 1 : 0;
    }
    result.lines = linesOf(tallies);
    return result;
}

// Sorts first, because the follower relies on notes arriving in time order.
WaitResult gradeWait(const PracticeScore& score, const std::vector<PlayedNote>& played) {
    WaitFollower follower(score);
    for (const PlayedNote& note : inTimeOrder(played)) {
        follower.notePlayed(note);
    }
    return follower.result();
}

// At 100 % a line still counts as weak if its mean absolute offset is outside the perfect window.
// The stable sort keeps input order among ties, and a count of 0 returns nothing.
std::vector<LineResult> weakestLines(const std::vector<LineResult>& lines, std::size_t count,
                                     const GradingWindows& windows) {
    std::vector<LineResult> weak;
    for (const LineResult& line : lines) {
        if (line.accuracy < 100.0 || !within(line.meanAbsOffsetMs, windows.perfectMs)) {
            weak.push_back(line);
        }
    }
    std::stable_sort(weak.begin(), weak.end(), [](const LineResult& a, const LineResult& b) {
        if (a.accuracy != b.accuracy) {
            return a.accuracy < b.accuracy;
        }
        return a.meanAbsOffsetMs > b.meanAbsOffsetMs;
    });
    if (weak.size() > count) {
        weak.resize(count);
    }
    return weak;
}

// The comma left by the last appendField is what separates mean_abs_offset_ms from "chords".
// Integer counts are written as JSON numbers.
std::string rhythmResultJson(const RhythmResult& result) {
    std::string out = "{\"mode\":\"rhythm\",";
    appendField(out, "notes", result.notes);
    appendField(out, "perfect", result.perfect);
    appendField(out, "good", result.good);
    appendField(out, "ok", result.ok);
    appendField(out, "missed", result.missed);
    appendField(out, "wrong", result.wrong);
    appendField(out, "accuracy", result.accuracy);
    appendField(out, "mean_offset_ms", result.meanOffsetMs);
    appendField(out, "mean_abs_offset_ms", result.meanAbsOffsetMs);
    out += "\"chords\":[";
    for (std::size_t k = 0; k < result.chords.size(); ++k) {
        const GradedChord& chord = result.chords[k];
        out += k > 0 ? ",{" : "{";
        appendField(out, "due_ms", chord.dueMs);
        out += "\"notes\":[";
        for (std::size_t n = 0; n < chord.notes.size(); ++n) {
            const GradedNote& note = chord.notes[n];
            out += n > 0 ? ",{" : "{";
            appendField(out, "pitch", note.pitch);
            out += "\"offset_ms\":";
            if (note.offsetMs) {
                appendJsonNumber(out, *note.offsetMs);
            } else {
                out += "null";
            }
            out += ",\"verdict\":\"";
            out += verdictName(note.verdict);
            out += "\"}";
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

// Only the summary is written; the per-chord flags and lines are left out.
std::string waitResultJson(const WaitResult& result) {
    std::string out = "{\"mode\":\"wait\",";
    appendField(out, "chords", result.chords);
    appendField(out, "clean", result.clean);
    appendField(out, "completed", result.completed);
    appendField(out, "missed_chords", result.missedChords);
    appendField(out, "wrong", result.wrong);
    appendField(out, "accuracy", result.accuracy);
    out += "\"tempo_percent\":";
    if (result.tempoPercent) {
        appendJsonNumber(out, *result.tempoPercent);
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

} // namespace tastoria
