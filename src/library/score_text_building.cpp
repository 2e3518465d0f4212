/*
 * Builds a score file from a bare score text: fills the file's fields from the text, the author
 * and the settings, then hands them with the category to buildScoreFile.
 */
#include "library/score_text_building.h"

#include "keyboard/key_map.h"
#include "score/note_code_form.h"
#include "text/line_breaks.h"

#include <atomic>

namespace tastoria {

BuiltScoreFile buildScoreFromText(std::string_view text, std::string author,
                                  std::string_view category, const ScoreBuildSettings& settings) {
    // A flag that stays false, so the program's quit never cuts this encoding short.
    const std::atomic<bool> quitting{false};
    ScoreFileFields fields;
    fields.author = std::move(author);
    // Converted first, because the note-code form below is encoded from this stored text, so both
    // use CR LF.
    fields.text = withScoreLineBreaks(text);
    fields.speed = std::to_string(settings.speed);
    fields.transposition = std::to_string(settings.transposition);
    fields.instrument = std::to_string(settings.instrument);
    fields.encodedScore = NoteCodeForm(KeyMap::builtInEntries(), quitting).encodeScore(fields.text);
    fields.keyMap = settings.keyMapText;
    return buildScoreFile(fields, category);
}

} // namespace tastoria
