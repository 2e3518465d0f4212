/*
 * Runs the real auto-play engine headlessly on a virtual clock and captures every MIDI message it
 * sends. traceScore wires a recording device into MidiOut, a key map backed by a private temporary
 * folder, the live keyboard and its performance, and a hidden editor holding the score. It then
 * lets ScorePlayer play on the calling thread. With markSteps, a wrapping performance notes each
 * struck key and each step start against the recording's message count and clock, then forwards
 * the call. appendTraceLine formats one captured message as a text line.
 */
#include "app/score_trace.h"

#include "app/keyboard_performance.h"
#include "base/notifier.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "score/player_host.h"
#include "score/score_player.h"
#include "score/virtual_clock.h"
#include "sound/midi_out.h"
#include "sound/timed_recording.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/private_folder.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace tastoria {
namespace {

// The score edit box and speed box of a window that is never shown. The playback runs on the
// calling thread alone, so no call here races another.
class HeadlessEditor : public PlayerHost {
public:
    // The speed box keeps the step as decimal text, which the player reads back through speedText.
    HeadlessEditor(std::string_view text, int stepMs)
        : m_text(text), m_speedText(std::to_string(stepMs)) {}

    std::string editorText() const override { return m_text; }
    void setEditorText(std::string text) override { m_text = std::move(text); }
    EditorSelection editorSelection() const override { return m_selection; }
    void setEditorSelection(EditorSelection selection) override { m_selection = selection; }
    // Read-only state and captions matter only to a visible window, so these calls do nothing.
    void setEditorReadOnly(bool) override {}
    std::string speedText() const override { return m_speedText; }
    void setPlayCaption(std::string_view) override {}
    void setQuickSwitchCaption(std::string_view) override {}

private:
    std::string m_text;
    std::string m_speedText;
    EditorSelection m_selection;
};

// The player's notices (live display is off) are for a window; the trace shows only messages.
class SilentNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

// The live performance of a traced playback, noting where each main step begins: a playback arms
// the release at the start of every main step, before the step's windows are read.
class StepMarkingPerformance : public LivePerformance {
public:
    StepMarkingPerformance(LivePerformance& inner, const LiveKeyboard& keyboard,
                           const HeadlessEditor& editor, const TimedRecording& recording,
                           ScoreTrace& trace)
        : m_inner(inner), m_keyboard(keyboard), m_editor(editor), m_recording(recording),
          m_steps(trace.steps), m_strikes(trace.strikes) {}

    // The strike is stamped with the message count before the key sounds, so its index is where
    // that key's messages, if any, begin.
    void soundKey(int virtualKey) override {
        m_strikes.push_back({m_recording.messageCount(), virtualKey,
                             m_keyboard.performanceState().transposition});
        m_inner.soundKey(virtualKey);
    }
    void releaseHeldNotes() override { m_inner.releaseHeldNotes(); }
    void setNotesSinceRelease() override { m_inner.setNotesSinceRelease(); }
    void armReleaseIfPending() override {
        // The box's selection ends one byte past the step just played (see PlaybackRun); before
        // the first step it is the chosen selection itself.
        EditorSelection selection = m_editor.editorSelection();
        std::size_t position = selection.start;
        // Example: a selection of start 3 and length 3 ends at 6, so the step was at byte 5.
        // Before the first step, or with an empty selection, the start itself is used.
        if (!m_steps.empty() && selection.length > 0) {
            position = selection.start + selection.length - 1;
        }
        // The mark is taken before the call is forwarded, so anything the inner performance sends
        // then counts after the mark.
        m_steps.push_back({m_recording.nowMs(), m_recording.messageCount(), position});
        m_inner.armReleaseIfPending();
    }
    void toggleOctaveUp() override { m_inner.toggleOctaveUp(); }
    void toggleOctaveDown() override { m_inner.toggleOctaveDown(); }
    void toggleLeftPedal() override { m_inner.toggleLeftPedal(); }
    void toggleRightPedal() override { m_inner.toggleRightPedal(); }
    void transposeTo(int sliderPosition) override { m_inner.transposeTo(sliderPosition); }
    bool selectInstrument(int index) override { return m_inner.selectInstrument(index); }
    void clearKeyHighlights() override { m_inner.clearKeyHighlights(); }
    bool liveDisplay() const override { return m_inner.liveDisplay(); }
    void setLiveDisplay(bool on) override { m_inner.setLiveDisplay(on); }

private:
    LivePerformance& m_inner;
    const LiveKeyboard& m_keyboard;
    const HeadlessEditor& m_editor;
    const TimedRecording& m_recording;
    std::vector<PlaybackStepMark>& m_steps;
    std::vector<KeyStrike>& m_strikes;
};

// The file is read first so that an unreadable path gets its own message, not the key map's
// refusal. The key map's message is GBK and is converted for the error.
bool applyKeyMapFile(KeyMap& keyMap, const std::string& path, std::string& error) {
    if (!readFileBytes(path)) {
        error = "cannot read the key-map file " + path;
        return false;
    }
    DefinitionFileResult applied = keyMap.applyDefinitionFile(path);
    if (!applied.ok) {
        error = "the key-map file " + path + " was refused: " + gbkToUtf8(applied.message);
        return false;
    }
    return true;
}

} // namespace

std::optional<ScoreTrace> traceScore(std::string_view scoreText, const TraceSettings& settings,
                                     std::string& error) {
    // The key map's User.ini and vkb.vmi live in this folder, so its reads and writes stay out of
    // the user's own files.
    PrivateFolder folder;
    if (!folder.made()) {
        error = "cannot make a temporary folder for the key map";
        return std::nullopt;
    }
    VirtualClock clock;
    const WaitClock::TimePoint start = clock.now();
    // Recording timestamps are milliseconds of virtual time since start, read from the clock
    // captured by reference.
    auto recording = std::make_shared<TimedRecording>([&clock, start] {
        return std::chrono::duration<double, std::milli>(clock.now() - start).count();
    });
    MidiOut midi(std::make_shared<TimedRecordingDeviceSet>(recording));
    if (!midi.open(0)) {
        error = "cannot open the recording MIDI device";
        return std::nullopt;
    }
    // Never set: nothing here stops the key map or the keyboard early.
    const std::atomic<bool> quitting{false};
    KeyMap keyMap({folder.file("User.ini"), folder.file("vkb.vmi")}, quitting);
    if (!settings.keyMapFile.empty() && !applyKeyMapFile(keyMap, settings.keyMapFile, error)) {
        return std::nullopt;
    }
    if (!settings.keyMapText.empty()) {
        const std::string file = folder.file("score.vmi");
        // applyDefinitionFile takes a path, so the score's key-map text is first written to
        // score.vmi in the private folder.
        if (!writeFileAtomically(file, settings.keyMapText)) {
            error = "cannot write the score's key map to a temporary file";
            return std::nullopt;
        }
        if (!applyKeyMapFile(keyMap, file, error)) {
            return std::nullopt;
        }
    }

    LiveKeyboard keyboard(midi, keyMap, quitting);
    // The toggles start from the fresh keyboard's off state, so each is flipped once only when
    // asked for.
    keyboard.setVelocityPosition(settings.velocityPosition);
    if (settings.autoSustain) {
        keyboard.toggleAutoSustain();
    }
    if (settings.dualTone) {
        keyboard.toggleDualTone();
    }
    KeyboardPerformance performance(keyboard);
    // Without an instrument, no program change is sent, as at a fresh start.
    if (settings.instrument) {
        performance.selectInstrument(*settings.instrument);
    }
    if (settings.transpositionPosition) {
        // The slider position is set, then put in force, the same two steps opening a score file
        // takes.
        keyboard.setTranspositionPosition(*settings.transpositionPosition);
        keyboard.applyTransposition();
    }

    HeadlessEditor editor(scoreText, settings.stepMs);
    editor.setEditorSelection({settings.selectionStart, settings.selectionLength});
    SilentNotifier notifier;
    ScoreTrace trace;
    StepMarkingPerformance marking(performance, keyboard, editor, *recording, trace);
    // Without markSteps, the player drives the performance directly and the steps and strikes
    // lists stay empty.
    ScorePlayer player(editor, settings.markSteps ? static_cast<LivePerformance&>(marking)
                                                  : static_cast<LivePerformance&>(performance),
                       notifier, clock);
    // Playback runs to its end on this thread, so the text, messages and clock read below are
    // those of the finished run.
    player.playScore({});

    trace.playedText = editor.editorText();
    trace.messages = recording->takeMessages();
    trace.endMs = std::chrono::duration<double, std::milli>(clock.now() - start).count();
    return trace;
}

void appendTraceLine(std::string& out, const TimedMessage& message) {
    char line[48];
    // Milliseconds are truncated toward zero, so 150.9 prints as 150. The first 24 bytes hold the
    // number, leaving room in 48 for the space, eight digits and the line feed.
    char* end = std::to_chars(line, line + 24, static_cast<long long>(std::trunc(message.ms))).ptr;
    *end++ = ' ';
    constexpr char kDigits[] = "0123456789ABCDEF";
    // Shifts 28, 24, … 0 take nibbles from the most significant, so 0x007F2490 prints with its
    // leading zeros as 007F2490.
    for (int shift = 28; shift >= 0; shift -= 4) {
        *end++ = kDigits[(message.packed >> shift) & 0xF];
    }
    *end++ = '\n';
    out.append(line, end);
}

} // namespace tastoria
