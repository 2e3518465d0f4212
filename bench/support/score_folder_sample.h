#pragma once

#include "library/score_file_format.h"
#include "score_sample.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace tastoria::bench {

// Fills folder (made when missing) with count score files of about 10 KB each, as a user's
// score folder holds them: a name, an author and a category each, every file a different score.
inline bool fillScoreFolder(const std::string& folder, std::size_t count) {
    std::filesystem::create_directories(folder);
    const std::string text = scoreSample(3 * 1024);
    for (std::size_t i = 0; i < count; ++i) {
        ScoreFileFields fields;
        fields.author = gbk("作者") + std::to_string(i % 97);
        fields.text = text + std::to_string(i);
        fields.speed = "150";
        fields.transposition = "4";
        fields.instrument = "0";
        const std::string name = folder + "/score" + std::to_string(i) + ".vkb";
        if (!writeFileAtomically(name, buildScoreFile(fields, gbk("普通单音")).bytes)) {
            return false;
        }
    }
    return true;
}

} // namespace tastoria::bench
