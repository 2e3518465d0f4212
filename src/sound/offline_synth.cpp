#include "sound/offline_synth.h"

#include <algorithm>
#include <cmath>

namespace tastoria {

std::unique_ptr<OfflineSynth> OfflineSynth::create(const std::string& soundFontPath,
                                                   std::string& error, double sampleRate) {
    FluidSettingsPtr settings = makeSynthSettings(sampleRate);
    FluidSynthPtr synth = makeSynthWithSoundFont(settings.get(), soundFontPath, error);
    if (!synth) {
        return nullptr;
    }
    return std::unique_ptr<OfflineSynth>(
        new OfflineSynth(std::move(settings), std::move(synth), sampleRate));
}

OfflineSynth::OfflineSynth(FluidSettingsPtr settings, FluidSynthPtr synth, double sampleRate)
    : m_settings(std::move(settings)), m_synth(std::move(synth)), m_sampleRate(sampleRate) {}

bool OfflineSynth::sendShortMessage(std::uint32_t packed) {
    return playShortMessage(m_synth.get(), packed);
}

void OfflineSynth::render(int frames, std::vector<std::int16_t>& out) {
    if (frames <= 0) {
        return;
    }
    std::size_t start = out.size();
    out.resize(start + 2 * static_cast<std::size_t>(frames));
    std::int16_t* first = out.data() + start;
    fluid_synth_write_s16(m_synth.get(), frames, first, 0, 2, first, 1, 2);
}

std::vector<std::int16_t> OfflineSynth::renderMessages(const std::vector<TimedMessage>& messages,
                                                       double endMs) {
    std::vector<TimedMessage> ordered = messages;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.ms < b.ms; });
    auto frameAt = [this](double ms) {
        return static_cast<long long>(std::llround(std::max(ms, 0.0) * m_sampleRate / 1000.0));
    };

    std::vector<std::int16_t> out;
    long long position = 0;
    for (const TimedMessage& message : ordered) {
        long long due = frameAt(message.ms);
        render(static_cast<int>(due - position), out);
        position = std::max(position, due);
        sendShortMessage(message.packed);
    }
    render(static_cast<int>(frameAt(endMs) - position), out);
    return out;
}

int OfflineSynth::activeVoiceCount() const {
    return fluid_synth_get_active_voice_count(m_synth.get());
}

} // namespace tastoria
