/*
 * Builds a score file from plain score text. The text is given score line breaks and encoded to
 * note codes with the built-in key map. It then goes to buildScoreFile under the given category,
 * together with the author, the speed, transposition and instrument as decimal text, and the
 * key-map text.
 */
#include "cli/score_building.h"

#include "cli/key_map_option.h"
#include "cli/line_breaks.h"
#include "score/note_code_form.h"

#include <atomic>

namespace tastoria::cli {

BuiltScoreFile buildScoreFromText(std::string_view text, std::string author,
                                  std::string_view category, const ScoreBuildSettings& settings) {
    const std::atomic<bool> quitting{false};
    std::string error;
    // An empty file name gives the built-in map alone.
    const std::vector<KeyMapEntry> builtIn = *keyMapWithFile({}, error);
    ScoreFileFields fields;
    fields.author = std::move(author);
    fields.text = withScoreLineBreaks(text);
    fields.speed = std::to_string(settings.speed);
    fields.transposition = std::to_string(settings.transposition);
    fields.instrument = std::to_string(settings.instrument);
    // The note codes come from the built-in map even when settings carries key-map text.
    fields.encodedScore = NoteCodeForm(builtIn, quitting).encodeScore(fields.text);
    fields.keyMap = settings.keyMapText;
    return buildScoreFile(fields, category);
}

} // namespace tastoria::cli
