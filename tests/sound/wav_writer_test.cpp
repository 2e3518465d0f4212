#include "sound/wav_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(WavWriterTest, CanonicalHeaderAndLittleEndianSamples) {
    PcmAudio audio;
    audio.sampleRate = 44100;
    audio.channels = 2;
    audio.samples = {1, -1, 0x1234, -32768};
    std::string expected = std::string("RIFF") + std::string("\x2C\0\0\0", 4) + "WAVEfmt " +
                           std::string("\x10\0\0\0\x01\0\x02\0", 8) +
                           std::string("\x44\xAC\0\0", 4) +   // 44100 frames a second
                           std::string("\x10\xB1\x02\0", 4) + // 176400 bytes a second
                           std::string("\x04\0\x10\0", 4) +   // 4 bytes a frame, 16 bits
                           "data" + std::string("\x08\0\0\0", 4) +
                           std::string("\x01\0\xFF\xFF\x34\x12\0\x80", 8);
    EXPECT_EQ(encodeWav(audio), expected);
    EXPECT_EQ(audio.frameCount(), 2u);
}

TEST(WavWriterTest, WritesWholeFilesOrNothing) {
    test::TempDir temp;
    PcmAudio audio;
    audio.samples.assign(100, 7);
    ASSERT_TRUE(writeWavFile(temp.file("a.wav"), audio));
    EXPECT_EQ(test::readFile(temp.file("a.wav")), encodeWav(audio));
    EXPECT_FALSE(writeWavFile(temp.file("missing/a.wav"), audio));
}

} // namespace
} // namespace tastoria
