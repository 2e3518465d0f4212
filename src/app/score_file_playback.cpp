/*
 * Builds, from an opened score file, the text and trace settings that a fresh start of the program
 * would play.
 */
#include "app/score_file_playback.h"

#include "keyboard/key_map.h"
#include "keyboard/performance_controls.h"
#include "score/note_code_form.h"
#include "text/numbers.h"

#include <atomic>

namespace tastoria {

ScoreFilePlayback scoreFilePlayback(const ScoreFileContents& score) {
    ScoreFilePlayback playback;
    // The decoder takes a quit flag, which is never set here.
    const std::atomic<bool> quitting{false};
    const std::string* encoded = score.encodedScore();
    playback.text = encoded != nullptr
                        ? NoteCodeForm(KeyMap::builtInEntries(), quitting).decodeScore(*encoded)
                        : score.text();
    TraceSettings& settings = playback.settings;
    settings.stepMs = atoiText(score.speedText());
    settings.transpositionPosition = score.transpositionPosition();
    const int instrument = score.instrumentIndex();
    // An index outside 0 … kInstrumentCount−1 falls back to instrument 0.
    settings.instrument =
        instrument >= 0 && instrument < PerformanceControls::kInstrumentCount ? instrument : 0;
    // Only a file with its own key map sets keyMapText; otherwise the empty default leaves the
    // built-in map alone.
    if (const std::string* keyMap = score.keyMapText()) {
        settings.keyMapText = *keyMap;
    }
    return playback;
}

} // namespace tastoria
