/*
 * Tests how the live audio output kind, period frame count and period count are stored in the [音频]
 * section of User.ini. A missing file gives the defaults. A save writes exact GBK bytes, and
 * hand-edited values are read back with defaults and clamping.
 */
#include "app/audio_output_setting.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(AudioOutputSettingTest, MissingFileGivesTheDefaults) {
    test::TempDir dir;
    const LiveAudioSettings settings = savedAudioSettings(dir.file("User.ini"));
    EXPECT_EQ(settings.output, AudioOutputKind::automatic);
    // Compared with a default-constructed LiveAudioSettings, so the test does not fix the default
    // numbers.
    EXPECT_EQ(settings.periodSize, LiveAudioSettings().periodSize);
    EXPECT_EQ(settings.periods, LiveAudioSettings().periods);
}

TEST(AudioOutputSettingTest, WrittenSettingsReadBackAsTheSectionSaysThem) {
    test::TempDir dir;
    LiveAudioSettings chosen;
    chosen.output = AudioOutputKind::jack;
    chosen.periodSize = 128;
    chosen.periods = 4;
    ASSERT_TRUE(saveAudioSettings(dir.file("User.ini"), chosen));
    // One key per setting in this order, GBK-encoded, with CRLF line ends.
    EXPECT_EQ(test::readFile(dir.file("User.ini")),
              gbk("[音频]\r\n输出=jack\r\n周期帧数=128\r\n周期数=4\r\n"));
    const LiveAudioSettings read = savedAudioSettings(dir.file("User.ini"));
    EXPECT_EQ(read.output, AudioOutputKind::jack);
    EXPECT_EQ(read.periodSize, 128);
    EXPECT_EQ(read.periods, 4);
}

// A hand-edited file: what is not understood keeps its default, numbers out of range are
// brought to the nearest end.
TEST(AudioOutputSettingTest, HandEditedValues) {
    struct Case {
        const char* text;
        AudioOutputKind output;
        int periodSize;
        int periods;
    } cases[] = {
        {"输出=PulseAudio\r\n周期帧数=256\r\n周期数=2", AudioOutputKind::pulseAudio, 256, 2},
        {"输出=oss\r\n周期帧数=12abc\r\n周期数=", AudioOutputKind::automatic, 64, 3},
        {"输出=alsa\r\n周期帧数=1\r\n周期数=99", AudioOutputKind::alsa, 32, 16},
    };
    // The unknown name oss and the non-numeric 12abc and empty values fall back to automatic, 64
    // and 3. In the last case, 1 is raised to 32 and 99 lowered to 16, the ends of the range.
    for (const Case& c : cases) {
        test::TempDir dir;
        // A fresh folder per case, so no case reads another's file.
        test::writeFile(dir.file("User.ini"), gbk(std::string("[音频]\r\n") + c.text + "\r\n"));
        const LiveAudioSettings read = savedAudioSettings(dir.file("User.ini"));
        EXPECT_EQ(read.output, c.output) << c.text;
        EXPECT_EQ(read.periodSize, c.periodSize) << c.text;
        EXPECT_EQ(read.periods, c.periods) << c.text;
    }
}

} // namespace
} // namespace tastoria
