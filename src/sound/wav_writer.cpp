/*
 * Builds RIFF/WAVE bytes for 16-bit PCM either whole in memory (encodeWav, writeWavFile) or
 * streamed through an AtomicFileWriter (WavFileStream). Both paths use appendHeader and
 * appendSamples, so they produce the same bytes. The stream writes a header with a data size of 0
 * at once, appends blocks of samples after it, and finish() overwrites that header at offset 0
 * with the real sizes before committing.
 */
#include "sound/wav_writer.h"

#include "text/file_bytes.h"

#include <limits>

namespace tastoria {
namespace {

// Lowest byte first: 0x12345678 over 4 bytes gives 78 56 34 12.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

constexpr std::uint64_t kHeaderBytes = 44;

std::uint64_t dataBytes(const PcmAudio& audio) {
    // Two bytes per 16-bit sample: 1000 stereo frames are 2000 samples, 4000 bytes.
    return audio.samples.size() * 2;
}

bool fitsWav(std::uint64_t dataBytes) {
    // The RIFF size fields are 32-bit and must cover the header too; the sum is taken in 64 bits
    // so it cannot wrap.
    return kHeaderBytes + dataBytes <= std::numeric_limits<std::uint32_t>::max();
}

void appendHeader(std::string& out, std::uint32_t data, std::uint32_t channels,
                  std::uint32_t rate) {
    out += "RIFF";
    // The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
    // data.
    appendLittleEndian(out, 36 + data, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4); // size of the format chunk
    appendLittleEndian(out, 1, 2);  // PCM
    appendLittleEndian(out, channels, 2);
    appendLittleEndian(out, rate, 4);
    // For 44100 Hz stereo: 44100 × 2 × 2 = 176400.
    appendLittleEndian(out, rate * channels * 2, 4); // bytes per second
    appendLittleEndian(out, channels * 2, 2);        // bytes per frame
    appendLittleEndian(out, 16, 2);                  // bits per sample
    out += "data";
    appendLittleEndian(out, data, 4);
}

void appendSamples(std::string& out, const std::int16_t* samples, std::size_t count) {
    std::size_t at = out.size();
    out.resize(at + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // Going through uint16 keeps the two's-complement bits without sign extension: -2 becomes
        // 0xFFFE, written FE FF.
        auto sample = static_cast<std::uint16_t>(samples[i]);
        out[at++] = static_cast<char>(sample & 0xFF);
        out[at++] = static_cast<char>(sample >> 8);
    }
}

} // namespace

std::string encodeWav(const PcmAudio& audio) {
    // No size check here; writeWavFile checks fitsWav before calling.
    auto data = static_cast<std::uint32_t>(dataBytes(audio));
    std::string out;
    out.reserve(kHeaderBytes + data);
    appendHeader(out, data, static_cast<std::uint32_t>(audio.channels),
                 static_cast<std::uint32_t>(audio.sampleRate));
    appendSamples(out, audio.samples.data(), audio.samples.size());
    return out;
}

bool writeWavFile(const std::string& path, const PcmAudio& audio) {
    if (audio.channels <= 0 || audio.sampleRate <= 0 || !fitsWav(dataBytes(audio))) {
        return false;
    }
    return writeFileAtomically(path, encodeWav(audio));
}

WavFileStream::WavFileStream(const std::string& path, int sampleRate, int channels)
    : m_file(path), m_sampleRate(sampleRate), m_channels(channels),
      m_ok(sampleRate > 0 && channels > 0) {
    if (ok()) {
        std::string header;
        appendHeader(header, 0, static_cast<std::uint32_t>(channels),
                     static_cast<std::uint32_t>(sampleRate));
        // This placeholder reserves the 44 header bytes that finish() overwrites.
        m_ok = m_file.append(header);
    }
}

bool WavFileStream::append(const std::int16_t* samples, std::size_t count) {
    if (!ok()) {
        return false;
    }
    // The count includes the samples already written and is checked before writing, so a block
    // that would not fit writes nothing.
    if (!fitsWav((m_sampleCount + count) * 2)) {
        m_ok = false;
        return false;
    }
    // The member buffer is reused so each block does not allocate afresh.
    m_buffer.clear();
    appendSamples(m_buffer, samples, count);
    m_sampleCount += count;
    m_ok = m_file.append(m_buffer);
    return m_ok;
}

bool WavFileStream::finish() {
    if (!ok()) {
        return false;
    }
    std::string header;
    appendHeader(header, static_cast<std::uint32_t>(m_sampleCount * 2),
                 static_cast<std::uint32_t>(m_channels), static_cast<std::uint32_t>(m_sampleRate));
    // If either step fails, the stream stays failed and the temporary file is removed, by commit
    // or by the writer's destructor.
    m_ok = m_file.writeAt(0, header) && m_file.commit();
    return m_ok;
}

std::uint64_t WavFileStream::frameCount() const {
    // Samples divided by channels: 882 stereo samples are 441 frames.
    return m_sampleCount / static_cast<std::uint64_t>(m_channels);
}

} // namespace tastoria
