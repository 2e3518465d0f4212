#pragma once

#include "keyboard/default_key_map.h"
#include "library/score_file_format.h"

#include <string>
#include <string_view>

namespace tastoria {

// The values a score file carries beside its text, with the save command's defaults: step time
// 150 ms, transposition position 4 (none), instrument 0 and the built-in key map as the score's
// own.
struct ScoreBuildSettings {
    int speed = 150;
    int transposition = 4;
    int instrument = 0;
    std::string keyMapText = std::string(kDefaultMapText);
};

// The score file of a score text (GBK) as the program's save command builds it: the text with
// CR LF line breaks, stored as it stands and in note-code form under the built-in key map (as the
// program encodes under its default definition file). Author and category are GBK.
BuiltScoreFile buildScoreFromText(std::string_view text, std::string author,
                                  std::string_view category, const ScoreBuildSettings& settings);

} // namespace tastoria
