/*
 * Wraps a FluidSynth instance that has no audio driver and renders 16-bit stereo frames on demand.
 * create builds the settings and loads the SoundFont. renderMessagesTo sorts messages by time,
 * renders up to each message's frame in blocks of at most kRenderBlockFrames, sends the message,
 * then renders on to endMs, handing each block to a sink. renderMessages gathers those blocks into
 * one vector. Sending and rendering share the synth's current position, so both must come from one
 * thread in order.
 */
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
    // The constructor is private, which make_unique cannot reach.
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
    // Left samples start at offset 0 and right at offset 1 of the same buffer, each with a stride
    // of 2, which interleaves them.
    fluid_synth_write_s16(m_synth.get(), frames, first, 0, 2, first, 1, 2);
}

std::vector<std::int16_t> OfflineSynth::renderMessages(const std::vector<TimedMessage>& messages,
                                                       double endMs) {
    std::vector<std::int16_t> out;
    // This sink always returns true, so rendering runs to the end.
    renderMessagesTo(messages, endMs, [&out](const std::int16_t* samples, std::size_t count) {
        out.insert(out.end(), samples, samples + count);
        return true;
    });
    return out;
}

bool OfflineSynth::renderMessagesTo(const std::vector<TimedMessage>& messages, double endMs,
                                    const SampleSink& sink) {
    // stable_sort keeps messages with equal times in their given order, such as a note-off
    // followed by a note-on at the same millisecond.
    std::vector<TimedMessage> ordered = messages;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.ms < b.ms; });
    auto frameAt = [this](double ms) {
        // Example: 10 ms at 44100 frames a second gives frame 441; negative times give frame 0.
        return static_cast<long long>(std::llround(std::max(ms, 0.0) * m_sampleRate / 1000.0));
    };

    std::vector<std::int16_t> block;
    block.reserve(2 * static_cast<std::size_t>(kRenderBlockFrames));
    long long position = 0;
    // position counts frames rendered by this call from the synth's current position. A due frame
    // at or before it renders nothing, so messages on the same frame are sent back to back.
    auto renderUntil = [&](long long due) {
        while (position < due) {
            int frames = static_cast<int>(std::min<long long>(due - position, kRenderBlockFrames));
            block.clear();
            render(frames, block);
            position += frames;
            if (!sink(block.data(), block.size())) {
                return false;
            }
        }
        return true;
    };
    for (const TimedMessage& message : ordered) {
        if (!renderUntil(frameAt(message.ms))) {
            return false;
        }
        sendShortMessage(message.packed);
    }
    // When endMs falls before the last message, nothing more is rendered, and the output ends at
    // that message's frame.
    return renderUntil(frameAt(endMs));
}

int OfflineSynth::activeVoiceCount() const {
    return fluid_synth_get_active_voice_count(m_synth.get());
}

} // namespace tastoria
