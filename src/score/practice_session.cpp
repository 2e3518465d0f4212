/*
 * Runs practice passes on times supplied by the caller. In Wait mode a WaitFollower advances on
 * each played note. In Rhythm mode chords fall due on a clock that starts after the count-in and
 * is re-anchored at each chord's first matched note, so due times follow the player's tempo.
 * notePlayed and advance both pass through advanceRhythm, which sends due clicks, passes closed
 * chords, ends the run after the last chord and updates the lit chord. finishRun grades the run,
 * reports it and, when looping, applies the ladder and begins the next pass.
 */
#include "score/practice_session.h"

#include <algorithm>
#include <cmath>

namespace tastoria {
namespace {

// An index past the end gives an empty list, which is what the chord after the last one shows.
std::vector<int> pitchesOf(const PracticeScore& score, std::size_t chord) {
    std::vector<int> pitches;
    if (chord < score.chords.size()) {
        for (const ExpectedNote& note : score.chords[chord].notes) {
            pitches.push_back(note.pitch);
        }
    }
    return pitches;
}

// Keeping the speed within 25 to 150 also keeps it above 0, as scaledMs requires.
int clampSpeed(int percent) {
    return std::clamp(percent, kSlowestPracticePercent, kFastestPracticePercent);
}

} // namespace

int TempoLadder::nextSpeed(int speedPercent, double accuracy) const {
    // The 1e-9 lets an accuracy equal to the threshold pass despite rounding. With start 50, step
    // 10, goal 100 and threshold 95, an accuracy of 96 at 50 gives 60, and at 95 it gives min(105,
    // 100) = 100.
    if (accuracy + 1e-9 < thresholdPercent || speedPercent >= goalPercent) {
        return speedPercent;
    }
    return std::min(speedPercent + stepPercent, goalPercent);
}

PracticeSession::PracticeSession(PracticeScore score, PracticeSettings settings,
                                 PracticeListener& listener)
    : m_score(std::move(score)), m_settings(settings), m_listener(listener) {
    // A stride of at least 1 keeps the metronome loop in advanceRhythm moving forward.
    m_settings.metronomeEvery = std::clamp(m_settings.metronomeEvery, 1, 16);
    m_settings.countInClicks = std::max(0, m_settings.countInClicks);
    const bool ladder = m_settings.loop && m_settings.ladder.on;
    // The ladder's start applies only when looping is on too.
    m_speed = clampSpeed(ladder ? m_settings.ladder.startPercent : m_settings.speedPercent);
}

void PracticeSession::start(double nowMs) {
    m_pass = 0;
    m_ended = false;
    m_results.clear();
    // An empty score ends at once with the display cleared and no run result.
    if (m_score.empty()) {
        m_ended = true;
        m_listener.showChords(std::nullopt, {}, {});
        m_listener.practiceEnded();
        return;
    }
    beginRun(nowMs);
}

void PracticeSession::beginRun(double nowMs) {
    ++m_pass;
    m_running = true;
    m_played.clear();
    m_runStartMs = nowMs;
    m_nextChord = 0;
    m_litChord.reset();
    m_lit = false;
    m_listener.speedChanged(m_speed);
    if (m_settings.mode == PracticeMode::Wait) {
        m_follower.emplace(m_score);
        showWaitChords();
        return;
    }
    m_follower.reset();
    // Each pass gets fresh match flags and no anchors, so due times restart from m_firstDueMs.
    m_matched.assign(m_score.chords.size(), {});
    for (std::size_t k = 0; k < m_score.chords.size(); ++k) {
        m_matched[k].assign(m_score.chords[k].notes.size(), false);
    }
    m_anchorMs.assign(m_score.chords.size(), std::nullopt);
    const double beat = stepMs() * m_settings.metronomeEvery;
    m_countInLeft = m_settings.countInClicks;
    m_nextClickMs = nowMs;
    // With no count-in the first chord is due one step after the start. For example, a step time
    // of 150 at 50 per cent gives a 300 ms step; with metronomeEvery 1 and 4 clicks the first
    // chord is due at now + 1200.
    m_firstDueMs = nowMs + (m_countInLeft > 0 ? beat * m_countInLeft : stepMs());
    // The metronome counts the steps from the first chord's on.
    const double firstChordMs = m_score.chords.front().ms;
    // Metronome clicks begin at the first step not before the first chord, so leading rests do not
    // click. lower_bound relies on stepMs being ascending.
    m_nextMetronomeStep = static_cast<std::size_t>(
        std::lower_bound(m_score.stepMs.begin(), m_score.stepMs.end(), firstChordMs) -
        m_score.stepMs.begin());
    // Because m_nextClickMs equals nowMs, this sends the first, accented count-in click at once.
    advanceRhythm(nowMs);
}

double PracticeSession::stepMs() const {
    // The 1 ms floor keeps the step, the beat and the lighting lead above zero.
    return PracticeScore::scaledMs(std::max(m_score.stepTimeMs, 1.0), m_speed);
}

double PracticeSession::dueAt(double scoreMs, std::size_t beforeChord) const {
    // The search walks back from beforeChord - 1 to the latest anchored chord and adds the scaled
    // score distance from it. For example, an anchor at 5000 on a chord at score 600 puts score
    // 900 at speed 50 due at 5000 + 600 = 5600.
    for (std::size_t j = std::min(beforeChord, m_anchorMs.size()); j-- > 0;) {
        if (m_anchorMs[j]) {
            return *m_anchorMs[j] +
                   PracticeScore::scaledMs(scoreMs - m_score.chords[j].ms, m_speed);
        }
    }
    // Before any match, times count from when the first chord was due after the count-in.
    return m_firstDueMs + PracticeScore::scaledMs(scoreMs - m_score.chords.front().ms, m_speed);
}

double PracticeSession::dueOf(std::size_t chord) const {
    return dueAt(m_score.chords[chord].ms, chord);
}

// After this no played note can match the chord any more.
double PracticeSession::closeOf(std::size_t chord) const {
    // For a run the window stays open until okMs after its last note is due.
    double lastOffset = 0.0;
    for (const ExpectedNote& note : m_score.chords[chord].notes) {
        lastOffset = std::max(lastOffset, note.offsetMs);
    }
    return dueOf(chord) + PracticeScore::scaledMs(lastOffset, m_speed) + m_settings.windows.okMs;
}

void PracticeSession::notePlayed(int pitch, double ms) {
    if (!m_running) {
        return;
    }
    if (m_settings.mode == PracticeMode::Wait) {
        // The chord is remembered so the keys are redrawn only when the follower moves on.
        const std::size_t before = m_follower->current();
        const WaitStep step = m_follower->notePlayed({ms, pitch});
        m_played.push_back({ms, pitch});
        m_listener.noteHeard(pitch, step != WaitStep::Wrong);
        if (m_follower->finished()) {
            finishRun(ms, true);
        } else if (m_follower->current() != before) {
            showWaitChords();
        }
        return;
    }
    // Chords whose windows closed before ms are passed first so they cannot take this note. This
    // may end the run, hence the check that follows.
    advanceRhythm(ms);
    if (!m_running) {
        return;
    }
    m_played.push_back({ms, pitch});
    const bool right = matchRhythmNote(pitch, ms);
    m_listener.noteHeard(pitch, right);
    // A match may set an anchor and so move the due times, the lit chord and the run's end.
    advanceRhythm(ms);
}

// Takes, as the notes come, what the grading will take: the first expected note of the pitch
// whose ok window holds the note, in the open chords in order.
bool PracticeSession::matchRhythmNote(int pitch, double ms) {
    // The scan stops at the first chord whose ok window has not yet opened at ms.
    for (std::size_t k = m_nextChord; k < m_score.chords.size(); ++k) {
        const double due = dueOf(k);
        if (due - m_settings.windows.okMs > ms) {
            break;
        }
        const std::vector<ExpectedNote>& notes = m_score.chords[k].notes;
        for (std::size_t n = 0; n < notes.size(); ++n) {
            const double offsetInStep = PracticeScore::scaledMs(notes[n].offsetMs, m_speed);
            // A note already taken cannot be taken again, so a repeated pitch goes to a later
            // expected note or counts as wrong. The 1e-9 admits a note right on the window's edge.
            if (m_matched[k][n] || notes[n].pitch != pitch ||
                std::fabs(ms - (due + offsetInStep)) > m_settings.windows.okMs + 1e-9) {
                continue;
            }
            m_matched[k][n] = true;
            if (!m_anchorMs[k]) {
                // The note's offset is subtracted, so a match on a later note of a run still
                // anchors the step's start.
                m_anchorMs[k] = ms - offsetInStep;
            }
            return true;
        }
    }
    return false;
}

void PracticeSession::advance(double nowMs) {
    if (m_running && m_settings.mode == PracticeMode::Rhythm) {
        advanceRhythm(nowMs);
    }
}

void PracticeSession::advanceRhythm(double nowMs) {
    const double beat = stepMs() * m_settings.metronomeEvery;
    // All clicks due by nowMs are sent to catch up. Only the first click of the count-in, while
    // countInLeft still equals countInClicks, is accented.
    while (m_countInLeft > 0 && m_nextClickMs <= nowMs) {
        m_listener.click(m_countInLeft == m_settings.countInClicks);
        --m_countInLeft;
        m_nextClickMs += beat;
    }
    if (m_settings.metronome) {
        while (m_nextMetronomeStep < m_score.stepMs.size() &&
               dueAt(m_score.stepMs[m_nextMetronomeStep], m_score.chords.size()) <= nowMs) {
            m_listener.click(false);
            m_nextMetronomeStep += static_cast<std::size_t>(m_settings.metronomeEvery);
        }
    }
    // A chord is passed only once the clock is strictly beyond its close.
    while (m_nextChord < m_score.chords.size() && closeOf(m_nextChord) < nowMs) {
        ++m_nextChord;
    }
    if (m_nextChord >= m_score.chords.size()) {
        finishRun(nowMs, true);
        return;
    }
    showRhythmChords(nowMs);
}

// The first open chord that still waits for a note.
std::optional<std::size_t> PracticeSession::chordToLight() const {
    for (std::size_t k = m_nextChord; k < m_score.chords.size(); ++k) {
        if (std::find(m_matched[k].begin(), m_matched[k].end(), false) != m_matched[k].end()) {
            return k;
        }
    }
    return std::nullopt;
}

void PracticeSession::showRhythmChords(double nowMs) {
    std::optional<std::size_t> chord = chordToLight();
    // A chord is lit one step before it falls due.
    const bool lit = chord && dueOf(*chord) - stepMs() <= nowMs;
    // The listener is called only when the chord or its lit state changes.
    if (chord == m_litChord && lit == m_lit) {
        return;
    }
    m_litChord = chord;
    m_lit = lit;
    show(lit ? chord : std::nullopt);
}

void PracticeSession::showWaitChords() {
    show(m_follower->current());
}

void PracticeSession::show(std::optional<std::size_t> chord) {
    if (!chord || *chord >= m_score.chords.size()) {
        m_listener.showChords(std::nullopt, {}, {});
        return;
    }
    m_listener.showChords(chord, pitchesOf(m_score, *chord), pitchesOf(m_score, *chord + 1));
    const ExpectedChord& shown = m_score.chords[*chord];
    m_listener.showStep(shown.textStart, shown.textEnd);
}

std::optional<double> PracticeSession::nextWakeMs() const {
    if (!m_running || m_settings.mode != PracticeMode::Rhythm) {
        return std::nullopt;
    }
    std::optional<double> wake;
    auto earliest = [&wake](double ms) {
        wake = wake ? std::min(*wake, ms) : ms;
    };
    if (m_countInLeft > 0) {
        earliest(m_nextClickMs);
    }
    if (m_settings.metronome && m_nextMetronomeStep < m_score.stepMs.size()) {
        earliest(dueAt(m_score.stepMs[m_nextMetronomeStep], m_score.chords.size()));
    }
    if (m_nextChord < m_score.chords.size()) {
        // Just after the window closes: the chord is passed when the clock is beyond it.
        earliest(closeOf(m_nextChord) + 0.001);
    }
    if (std::optional<std::size_t> chord = chordToLight();
        chord && !(m_litChord == chord && m_lit)) {
        // This is when the waiting chord would become lit.
        earliest(dueOf(*chord) - stepMs());
    }
    return wake;
}

void PracticeSession::finishRun(double nowMs, bool mayLoop) {
    // Cleared first, so notePlayed, which checks it after advanceRhythm, does not continue with a
    // run that has finished.
    m_running = false;
    PracticeRunResult result;
    result.mode = m_settings.mode;
    result.pass = m_pass;
    result.speedPercent = m_speed;
    if (m_settings.mode == PracticeMode::Wait) {
        result.wait = m_follower->result();
        result.accuracy = result.wait->accuracy;
        result.weakestLines = weakestLines(result.wait->lines, 3, m_settings.windows);
    } else {
        RhythmOptions options;
        options.speedPercent = m_speed;
        // Grading counts from the same first due time the session used.
        options.startMs = m_firstDueMs;
        options.windows = m_settings.windows;
        result.rhythm = gradeRhythm(m_score, m_played, options);
        result.accuracy = result.rhythm->accuracy;
        result.meanOffsetMs = result.rhythm->meanOffsetMs;
        result.meanAbsOffsetMs = result.rhythm->meanAbsOffsetMs;
        result.weakestLines = weakestLines(result.rhythm->lines, 3, m_settings.windows);
    }
    m_listener.showChords(std::nullopt, {}, {});
    m_results.push_back(result);
    m_listener.runFinished(result);
    if (mayLoop && m_settings.loop) {
        // The ladder moves only in Rhythm mode. Otherwise, and after a weak pass, the speed stays
        // the same.
        if (m_settings.ladder.on && m_settings.mode == PracticeMode::Rhythm) {
            m_speed = clampSpeed(m_settings.ladder.nextSpeed(m_speed, result.accuracy));
        }
        // The next pass starts at the same time and begins with its own count-in.
        beginRun(nowMs);
        return;
    }
    m_ended = true;
    m_listener.practiceEnded();
}

void PracticeSession::stop(double nowMs) {
    if (m_ended) {
        return;
    }
    // A run with played notes is graded and reported, but never looped. A run with nothing played
    // ends without a result.
    if (m_running && !m_played.empty()) {
        finishRun(nowMs, false);
        return;
    }
    m_running = false;
    m_ended = true;
    m_listener.showChords(std::nullopt, {}, {});
    m_listener.practiceEnded();
}

} // namespace tastoria
