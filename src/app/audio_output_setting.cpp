/*
 * Reads and writes the built-in synth's audio settings in User.ini. Each key is read as text, and
 * a value that is understood replaces the default in a fresh LiveAudioSettings. clamped() brings
 * the numbers into range both after reading and before writing, so the file never keeps an
 * out-of-range number.
 */
#include "app/audio_output_setting.h"

#include "text/gbk.h"
#include "text/profile.h"

#include <charconv>

namespace tastoria {
namespace {

// Each function-local static converts its name once, on first use, and hands out a reference that
// stays valid.
const std::string& sectionName() {
    static const std::string name = gbk("音频");
    return name;
}

const std::string& outputKey() {
    static const std::string name = gbk("输出");
    return name;
}

const std::string& periodSizeKey() {
    static const std::string name = gbk("周期帧数");
    return name;
}

const std::string& periodsKey() {
    static const std::string name = gbk("周期数");
    return name;
}

// The whole text as a decimal number, or keep.
int numberOr(const std::string& text, int keep) {
    int value = 0;
    // from_chars must use up the whole text. "256x" stops at 'x', so end falls short and keep is
    // returned. An empty text, or a number too large for int, gives an error and also keeps the
    // default.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : keep;
}

} // namespace

LiveAudioSettings savedAudioSettings(const std::string& userIni) {
    LiveAudioSettings settings;
    const std::string output = readProfileString(userIni, sectionName(), outputKey(), "");
    // An empty or unknown output name leaves the default kind.
    settings.output = audioOutputKindFromName(output).value_or(settings.output);
    settings.periodSize = numberOr(
        readProfileString(userIni, sectionName(), periodSizeKey(), ""), settings.periodSize);
    settings.periods =
        numberOr(readProfileString(userIni, sectionName(), periodsKey(), ""), settings.periods);
    return settings.clamped();
}

bool saveAudioSettings(const std::string& userIni, const LiveAudioSettings& settings) {
    const LiveAudioSettings kept = settings.clamped();
    return writeProfileStrings(userIni, sectionName(),
                               {{outputKey(), std::string(audioOutputKindName(kept.output))},
                                {periodSizeKey(), std::to_string(kept.periodSize)},
                                {periodsKey(), std::to_string(kept.periods)}});
}

} // namespace tastoria
