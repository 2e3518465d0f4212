/*
 * Runs the built-in synth behind an audio output. open checks the SoundFont, opens the output,
 * builds the synth at the output's sample rate, and then starts the output with the synth as its
 * renderer. Senders push packed messages into the queue and wake the output. On the audio thread,
 * render drains the queue, renders through FluidSynth unless it is resting, and follows the
 * loudness to decide when to rest. A tap, when given, receives every period and keeps render
 * returning true while it listens.
 */
#include "sound/live_synth.h"

#include "sound/audio_output_choice.h"
#include "sound/short_message_shape.h"

#include <algorithm>
#include <cmath>

namespace tastoria {

// The quiet span is kept in frames, rounded: 2000 ms at 44100 Hz gives 88200 frames.
LiveSynth::LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth,
                     std::shared_ptr<SynthOutputTap> tap, double sampleRate,
                     const LiveAudioSettings& audio)
    : m_settings(std::move(settings)), m_synth(std::move(synth)), m_tap(std::move(tap)),
      m_restWhenQuiet(audio.pauseWhenQuiet),
      m_quietAfterFrames(std::lround(sampleRate * audio.quietAfterMs / 1000.0)) {
    if (m_tap) {
        // Hands the tap this synth's wakeOutput, so the tap can rouse a resting output. hasWork
        // turns true while the tap listens.
        m_tap->connectSource(sampleRate, [this] { wakeOutput(); });
    }
}

LiveSynth::~LiveSynth() {
    m_output.reset(); // the audio thread stops before the tap hears that the synth is gone
    if (m_tap) {
        m_tap->disconnectSource();
    }
}

std::unique_ptr<LiveSynth> LiveSynth::create(const std::string& soundFontPath, std::string& error,
                                             const LiveAudioSettings& audio, double sampleRate,
                                             std::shared_ptr<SynthOutputTap> tap) {
    FluidSettingsPtr settings = makeSynthSettings(sampleRate);
    // A null synth ends here, so no LiveSynth is built.
    FluidSynthPtr synth = makeSynthWithSoundFont(settings.get(), soundFontPath, error);
    if (!synth) {
        return nullptr;
    }
    return std::unique_ptr<LiveSynth>(new LiveSynth(std::move(settings), std::move(synth),
                                                    std::move(tap), sampleRate, audio));
}

std::unique_ptr<LiveSynth> LiveSynth::open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio,
                                           std::shared_ptr<SynthOutputTap> tap) {
    // The output first, since a JACK server decides the sample rate the synth renders at; but
    // a SoundFont that cannot load is the problem to tell first, with or without sound.
    if (fluid_is_soundfont(soundFontPath.c_str()) == 0) {
        error = "FluidSynth could not load the SoundFont " + soundFontPath +
                ": it is missing, unreadable or not a SoundFont file.";
        return nullptr;
    }
    // The output is opened before the synth so that create can use output->sampleRate(). With
    // JACK, that is the server's rate and not the settings' rate.
    std::unique_ptr<AudioOutput> output = openAudioOutput(audio, error);
    if (!output) {
        return nullptr;
    }
    std::unique_ptr<LiveSynth> synth =
        create(soundFontPath, error, audio, output->sampleRate(), std::move(tap));
    if (!synth) {
        return nullptr;
    }
    synth->m_driverName = output->name();
    synth->m_output = std::move(output);
    // The output gets the synth as its renderer only once the synth fully exists. If start fails,
    // the output is dropped first and the synth then goes with the returned nullptr.
    if (!synth->m_output->start(*synth, error)) {
        synth->m_output.reset();
        return nullptr;
    }
    return synth;
}

std::unique_ptr<LiveSynth> LiveSynth::openWithoutAudioOutput(const std::string& soundFontPath,
                                                             std::string& error,
                                                             std::shared_ptr<SynthOutputTap> tap,
                                                             const LiveAudioSettings& audio) {
    // With no output to decide the rate, the synth renders at the settings' sample rate.
    return create(soundFontPath, error, audio, audio.sampleRate, std::move(tap));
}

double LiveSynth::outputLatencyMs() const {
    return m_output ? m_output->latencyMs() : 0.0;
}

std::uint64_t LiveSynth::outputUnderruns() const {
    return m_output ? m_output->underruns() : 0;
}

bool LiveSynth::sendShortMessage(std::uint32_t packed) {
    // A message that fails the shape check, or that finds the queue full, is not queued and wakes
    // nothing.
    if (!isWellFormedShortMessage(packed) || !m_queue.push(packed)) {
        return false;
    }
    wakeOutput();
    return true;
}

bool LiveSynth::hasWork() const {
    return !m_queue.empty() || (m_tap && m_tap->isListening());
}

void LiveSynth::wakeOutput() {
    // Pairs with the output's look at hasWork() after it starts resting: either it sees the new
    // work, or wake() sees it resting.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_output) {
        m_output->wake();
    }
}

bool LiveSynth::playQueuedMessages() {
    std::uint64_t count = 0;
    // Plays every queued message into FluidSynth in queue order. The count is published with
    // release so that playedMessages, reading with acquire on another thread, sees it.
    m_queue.drain([this, &count](std::uint32_t packed) {
        playShortMessage(m_synth.get(), packed);
        ++count;
    });
    if (count > 0) {
        m_played.fetch_add(count, std::memory_order_release);
    }
    return count > 0;
}

void LiveSynth::renderBlock(int frames, float* left, float* right) {
    playQueuedMessages();
    float* outputs[2] = {left, right};
    // The effects go into the same two buffers, so reverb and chorus are heard.
    fluid_synth_process(m_synth.get(), frames, 2, outputs, 2, outputs);
    if (m_tap) {
        m_tap->capture(frames, left, right);
    }
}

bool LiveSynth::render(int frames, float* left, float* right) {
    // The buffers are cleared first because fluid_synth_process adds into them. While the synth
    // rests, they go out as this silence.
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    // A new message, or resting turned off, ends any rest and restarts the quiet count before this
    // period renders, so the note is heard in this same period.
    if (playQueuedMessages() || !m_restWhenQuiet) {
        m_quietFrames = 0;
        m_quiet.store(false, std::memory_order_release);
    }
    if (!m_quiet.load(std::memory_order_relaxed)) {
        float* outputs[2] = {left, right};
        fluid_synth_process(m_synth.get(), frames, 2, outputs, 2, outputs);
        followLoudness(frames, left, right);
    }
    if (m_tap) {
        m_tap->capture(frames, left, right);
    }
    const bool recording = m_tap && m_tap->isListening();
    // followLoudness may have just set m_quiet, so the period that begins a rest already returns
    // false unless a recording is running.
    return !m_quiet.load(std::memory_order_relaxed) || recording;
}

// Counts the frames since something last sounded; rests once they make quietAfterMs.
void LiveSynth::followLoudness(int frames, const float* left, const float* right) {
    if (!m_restWhenQuiet) {
        return;
    }
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    // Any sample at or above −90 dBFS, or any active voice, resets the count, so reverb and chorus
    // tails keep the synth rendering.
    if (peak >= kQuietLevel || fluid_synth_get_active_voice_count(m_synth.get()) > 0) {
        m_quietFrames = 0;
        return;
    }
    // Example at 44100 Hz, 2000 ms and 64-frame periods: reaching 88200 frames takes 1379 silent
    // periods, because 1378 periods give only 88192.
    m_quietFrames += frames;
    if (m_quietFrames >= m_quietAfterFrames) {
        m_quiet.store(true, std::memory_order_release);
    }
}

} // namespace tastoria
