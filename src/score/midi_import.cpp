/*
 * Turns collected MIDI notes into score text for a key map. importMidiNotes picks parts, keeps
 * their onsets, settles a step grid, and maps onsets to steps, merging equal steps into chords. It
 * then hands those chords to placeOnKeys and writes the placed steps with an instrument word and
 * line breaks. Every early way out returns a result from failure, whose problem tells the caller
 * why no score was written. importMidiFile only adds the file reading in front.
 */
#include "score/midi_import.h"

#include "score/notation_tokens.h"

#include <algorithm>
#include <cmath>

namespace tastoria {
namespace {

constexpr int kStepsPerPlainLine = 16;
constexpr int kMostStepsPerBar = 64;

// A bar a line when the bar is a whole number of steps; else a fixed number of steps.
int stepsPerLine(double barMs, double gridMs) {
    // Example at a 2000 ms bar: a 125 ms grid gives exactly 16 steps a line. A 150 ms grid gives
    // 13.33, which is not whole, so it falls back to 16. A 2000 ms grid gives 1, below the minimum
    // of 2, and also falls back.
    double steps = barMs / gridMs;
    double whole = std::nearbyint(steps);
    if (whole >= 2 && whole <= kMostStepsPerBar && std::abs(steps - whole) < 1e-3) {
        return static_cast<int>(whole);
    }
    return kStepsPerPlainLine;
}

// All other fields keep their defaults, so ok() turns false only through problem.
MidiImportResult failure(MidiImportProblem problem, std::string detail) {
    MidiImportResult result;
    result.problem = problem;
    result.detail = std::move(detail);
    return result;
}

// The first program change among the parts, by time.
std::optional<int> firstProgram(const MidiFileNotes& notes, const std::vector<int>& parts) {
    std::optional<int> program;
    double at = 0.0;
    for (int index : parts) {
        const MidiPart& part = notes.parts[static_cast<std::size_t>(index)];
        double ms = notes.firstProgramMs[static_cast<std::size_t>(index)];
        // A part without a program change is skipped. The strict comparison keeps the earlier
        // entry of parts when two programs share a time.
        if (part.firstProgram && (!program || ms < at)) {
            program = part.firstProgram;
            at = ms;
        }
    }
    return program;
}

} // namespace

std::vector<int> defaultParts(const MidiFileNotes& notes) {
    std::vector<int> parts;
    for (std::size_t i = 0; i < notes.parts.size(); ++i) {
        if (!notes.parts[i].isDrums()) {
            parts.push_back(static_cast<int>(i));
        }
    }
    // When every part is drums, all of them are offered instead of none; with no parts at all, the
    // list stays empty.
    if (parts.empty()) {
        for (std::size_t i = 0; i < notes.parts.size(); ++i) {
            parts.push_back(static_cast<int>(i));
        }
    }
    return parts;
}

MidiImportResult importMidiNotes(const MidiFileNotes& notes, const MidiImportOptions& options,
                                 const std::vector<KeyMapEntry>& keyMap) {
    if (notes.onsets.empty()) {
        return failure(MidiImportProblem::NoNotes, "the file holds no notes");
    }
    // An explicit empty list chooses nothing and fails below with "no track with notes was
    // chosen".
    std::vector<int> parts = options.parts.value_or(defaultParts(notes));
    std::vector<bool> chosen(notes.parts.size(), false);
    for (int index : parts) {
        // The detail gives the index plus one: for example, index 3 is reported as track 4.
        if (index < 0 || static_cast<std::size_t>(index) >= notes.parts.size()) {
            return failure(MidiImportProblem::NoNotes,
                           "the file has no track " + std::to_string(index + 1));
        }
        chosen[static_cast<std::size_t>(index)] = true;
    }
    std::vector<double> onsetsMs;
    std::vector<int> pitches;
    // Onsets keep the order of notes.onsets, which collectMidiNotes sorts by time, so onsetsMs and
    // pitches stay parallel.
    for (const MidiNoteOnset& onset : notes.onsets) {
        if (chosen[static_cast<std::size_t>(onset.part)]) {
            onsetsMs.push_back(onset.ms);
            pitches.push_back(onset.pitch);
        }
    }
    if (onsetsMs.empty()) {
        return failure(MidiImportProblem::NoNotes, "no track with notes was chosen");
    }

    MidiImportResult result;
    result.chosenParts = parts;
    result.grid = options.stepMs ? fixedStepGrid(*options.stepMs)
                                 : chooseStepGrid(onsetsMs, notes.beatGridsMs);
    std::vector<std::int64_t> steps = stepsOfOnsets(onsetsMs, result.grid, kChordFraction);
    // The last onset's step plus one is the score's length in steps, and the message reports it
    // that way.
    if (steps.back() >= kLongestImportSteps) {
        return failure(MidiImportProblem::TooLong,
                       "the score would take " + std::to_string(steps.back() + 1) + " steps of " +
                           std::to_string(result.grid.stepMs) + " ms, more than " +
                           std::to_string(kLongestImportSteps));
    }
    // Notes struck twice at once (two parts doubling a pitch) are written once and count once.
    std::vector<PitchStep> pitchSteps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Only neighbouring equal steps merge, so this relies on steps coming in onset order. A
        // pitch already in the chord is not added again.
        if (pitchSteps.empty() || pitchSteps.back().step != steps[i]) {
            pitchSteps.push_back({steps[i], {}});
        }
        std::vector<int>& chord = pitchSteps.back().pitches;
        if (std::find(chord.begin(), chord.end(), pitches[i]) == chord.end()) {
            chord.push_back(pitches[i]);
        }
    }

    KeyPlacement placement = placeOnKeys(pitchSteps, KeyFinder(keyMap), options.transposition);
    // When no chosen note falls within the key map's reach, the import gives a failure rather than
    // an empty score.
    if (placement.counts.placed == 0) {
        return failure(MidiImportProblem::NoNotes,
                       "no key of the key map reaches any of its notes");
    }
    result.transposition = placement.transposition;
    result.counts = placement.counts;
    result.octaveWords = placement.octaveWords;
    result.instrument = firstProgram(notes, parts);
    // The word goes in front of the first placed step's tokens, so it is written before any note.
    if (result.instrument && !placement.steps.empty()) {
        std::vector<std::string>& tokens = placement.steps.front().tokens;
        tokens.insert(tokens.begin(), instrumentWord(*result.instrument));
    }
    result.scoreText =
        writeScoreText(placement.steps, stepsPerLine(notes.barMs, result.grid.gridMs));
    return result;
}

MidiImportResult importMidiFile(std::string_view fileBytes, const MidiImportOptions& options,
                                const std::vector<KeyMapEntry>& keyMap) {
    MidiFileReadResult read = readMidiFile(fileBytes);
    // The reader's own message is passed on as the detail.
    if (!read.file) {
        return failure(MidiImportProblem::NotMidiFile, read.error);
    }
    return importMidiNotes(collectMidiNotes(*read.file), options, keyMap);
}

} // namespace tastoria
