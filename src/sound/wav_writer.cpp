#include "sound/wav_writer.h"

#include "text/file_bytes.h"

#include <limits>

namespace tastoria {
namespace {

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

constexpr std::uint64_t kHeaderBytes = 44;

std::uint64_t dataBytes(const PcmAudio& audio) {
    return audio.samples.size() * 2;
}

} // namespace

std::string encodeWav(const PcmAudio& audio) {
    auto data = static_cast<std::uint32_t>(dataBytes(audio));
    auto channels = static_cast<std::uint32_t>(audio.channels);
    auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    std::string out;
    out.reserve(kHeaderBytes + data);
    out += "RIFF";
    appendLittleEndian(out, 36 + data, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4); // size of the format chunk
    appendLittleEndian(out, 1, 2);  // PCM
    appendLittleEndian(out, channels, 2);
    appendLittleEndian(out, rate, 4);
    appendLittleEndian(out, rate * channels * 2, 4); // bytes per second
    appendLittleEndian(out, channels * 2, 2);        // bytes per frame
    appendLittleEndian(out, 16, 2);                  // bits per sample
    out += "data";
    appendLittleEndian(out, data, 4);
    for (std::int16_t sample : audio.samples) {
        appendLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

bool writeWavFile(const std::string& path, const PcmAudio& audio) {
    if (audio.channels <= 0 || audio.sampleRate <= 0 ||
        kHeaderBytes + dataBytes(audio) > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    return writeFileAtomically(path, encodeWav(audio));
}

} // namespace tastoria
