#pragma once

#include "text/file_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// Our own writer of RIFF/WAVE files with 16-bit PCM samples, for rendered tones and scores and
// for recordings.
namespace tastoria {

// Interleaved 16-bit samples (for stereo: left, right, left, …).
struct PcmAudio {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples;

    std::size_t frameCount() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// The bytes of a canonical 44-byte-header WAVE file holding the audio, little-endian.
std::string encodeWav(const PcmAudio& audio);

// Writes encodeWav(audio) to path through a temporary file in the same folder, so a failed
// write never leaves a half-written file. False when the folder is missing, the disk is full,
// or the audio is too long for a WAVE file (4 GiB).
bool writeWavFile(const std::string& path, const PcmAudio& audio);

// A WAVE file written as its samples come, for audio too long to hold in memory: the same bytes
// as writeWavFile, through the same temporary file, with the header's sizes filled in by
// finish(). Without a successful finish() nothing is left at path.
class WavFileStream {
public:
    WavFileStream(const std::string& path, int sampleRate, int channels);

    // False once anything has failed (no temporary file, a full disk, or more than a WAVE file
    // can hold); every later call then does nothing.
    bool ok() const { return m_ok && m_file.ok(); }
    // Appends interleaved samples.
    bool append(const std::int16_t* samples, std::size_t count);
    bool finish();

    std::uint64_t frameCount() const;

private:
    AtomicFileWriter m_file;
    int m_sampleRate;
    int m_channels;
    std::uint64_t m_sampleCount = 0;
    std::string m_buffer;
    bool m_ok;
};

} // namespace tastoria
