#pragma once

#include "sound/fluid_handles.h"
#include "sound/fluid_synth_setup.h"
#include "sound/midi_backend.h"
#include "sound/timed_message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The built-in synth without an audio driver: messages go in, 16-bit stereo PCM comes out as
// fast as the processor allows. Sounds exactly like the live synth (same settings, same
// SoundFont). Used for `tastoria-cli tone` and render, the recorder and the sound tests.
//
// Not thread-safe as a whole: one thread sends and renders (FluidSynth itself would allow
// sending from another thread, but the order of messages and rendered frames would be lost).
class OfflineSynth : public MidiBackend {
public:
    // A synth with the SoundFont at soundFontPath loaded, producing sampleRate frames per second.
    // nullptr when the SoundFont cannot be loaded; error then says why.
    static std::unique_ptr<OfflineSynth> create(const std::string& soundFontPath,
                                                std::string& error,
                                                double sampleRate = kSynthSampleRate);

    // Plays the message at the current position of the output (see playShortMessage).
    bool sendShortMessage(std::uint32_t packed) override;

    // Renders the next frames and appends them to out as interleaved left/right samples.
    void render(int frames, std::vector<std::int16_t>& out);

    // Renders messages in time order (each sent at the frame its time falls on), then goes on
    // until endMs, so a release tail can be included. Returns interleaved stereo samples of
    // endMs (or the last message's time, if later) from the current position on.
    std::vector<std::int16_t> renderMessages(const std::vector<TimedMessage>& messages,
                                             double endMs);

    // The same rendering handed over block by block (at most kRenderBlockFrames frames each,
    // interleaved stereo), so audio of any length passes through a buffer of fixed size. Stops
    // early, returning false, when the sink returns false.
    using SampleSink = std::function<bool(const std::int16_t* samples, std::size_t count)>;
    static constexpr int kRenderBlockFrames = 4096;
    bool renderMessagesTo(const std::vector<TimedMessage>& messages, double endMs,
                          const SampleSink& sink);

    double sampleRate() const { return m_sampleRate; }
    int activeVoiceCount() const;

private:
    OfflineSynth(FluidSettingsPtr settings, FluidSynthPtr synth, double sampleRate);

    FluidSettingsPtr m_settings;
    FluidSynthPtr m_synth;
    double m_sampleRate;
};

} // namespace tastoria
