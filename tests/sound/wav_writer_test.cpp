/*
 * Tests the WAV encoding and the two ways of writing it. encodeWav builds a canonical 44-byte
 * header followed by little-endian 16-bit samples. writeWavFile writes that whole encoding, or
 * returns false when it cannot. WavFileStream takes samples in pieces and produces the same bytes
 * once finish succeeds. A stream that fails or is abandoned leaves no file behind.
 */
#include "sound/wav_writer.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(WavWriterTest, CanonicalHeaderAndLittleEndianSamples) {
    PcmAudio audio;
    audio.sampleRate = 44100;
    audio.channels = 2;
    audio.samples = {1, -1, 0x1234, -32768};
    // The RIFF size 0x2C = 44 counts the 36 header bytes after it plus 8 data bytes. The format
    // chunk is 16 bytes long: PCM (1) and 2 channels.
    std::string expected = std::string("RIFF") + std::string("\x2C\0\0\0", 4) + "WAVEfmt " +
                           std::string("\x10\0\0\0\x01\0\x02\0", 8) +
                           std::string("\x44\xAC\0\0", 4) +   // 44100 frames a second
                           std::string("\x10\xB1\x02\0", 4) + // 176400 bytes a second
                           std::string("\x04\0\x10\0", 4) +   // 4 bytes a frame, 16 bits
                           "data" + std::string("\x08\0\0\0", 4) +
                           std::string("\x01\0\xFF\xFF\x34\x12\0\x80", 8);
    EXPECT_EQ(encodeWav(audio), expected);
    // Four samples over two channels make two frames.
    EXPECT_EQ(audio.frameCount(), 2u);
}

TEST(WavWriterTest, WritesWholeFilesOrNothing) {
    test::TempDir temp;
    PcmAudio audio;
    audio.samples.assign(100, 7);
    ASSERT_TRUE(writeWavFile(temp.file("a.wav"), audio));
    EXPECT_EQ(test::readFile(temp.file("a.wav")), encodeWav(audio));
    // The folder does not exist, so writing fails.
    EXPECT_FALSE(writeWavFile(temp.file("missing/a.wav"), audio));
}

TEST(WavWriterTest, StreamWritesTheSameFileInPiecesAndNothingUnfinished) {
    test::TempDir temp;
    PcmAudio audio;
    for (int i = 0; i < 1000; ++i) {
        audio.samples.push_back(static_cast<std::int16_t>(i * 37 - 16000));
    }
    {
        WavFileStream stream(temp.file("a.wav"), audio.sampleRate, audio.channels);
        // The counts are samples: 300 + 0 + 700 samples over two channels make the 500 frames
        // checked below. An empty append still succeeds.
        ASSERT_TRUE(stream.append(audio.samples.data(), 300));
        ASSERT_TRUE(stream.append(audio.samples.data() + 300, 0));
        ASSERT_TRUE(stream.append(audio.samples.data() + 300, 700));
        // Until finish, nothing exists at the target path.
        EXPECT_FALSE(std::filesystem::exists(temp.file("a.wav"))); // not before it is finished
        ASSERT_TRUE(stream.finish());
        EXPECT_EQ(stream.frameCount(), 500u);
    }
    EXPECT_EQ(test::readFile(temp.file("a.wav")), encodeWav(audio));

    {
        // Destroyed without finish, so no b.wav may appear.
        WavFileStream abandoned(temp.file("b.wav"), 44100, 2);
        ASSERT_TRUE(abandoned.append(audio.samples.data(), 10));
    }
    WavFileStream missing(temp.file("missing/a.wav"), 44100, 2);
    // An unreachable folder makes both append and finish fail.
    EXPECT_FALSE(missing.append(audio.samples.data(), 10));
    EXPECT_FALSE(missing.finish());
    // Only the finished file is left: no temporary files, nothing for the abandoned stream.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"a.wav"});
}

} // namespace
} // namespace tastoria
