#pragma once

#include <cstdint>
#include <string>

namespace tastoria {

// What an audio output plays: the live synth.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;

    // Writes the next frames (overwriting left and right). Called on the output's thread, one
    // call at a time. Returns false while the renderer is quiet (nothing sounds, nothing is
    // recorded) and will stay so until it has work again: an output may then stop asking until
    // its wake() is called. hasWork() says whether it has work already (a message waits, or a
    // recording listens). Any thread.
    virtual bool render(int frames, float* left, float* right) = 0;
    virtual bool hasWork() const = 0;
};

// One open audio stream to the sound system, pulling frames from a renderer on a thread of its
// own (or of the sound server's). Destroying it stops that thread before it returns.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // The frames per second the renderer must produce (a JACK server decides its own).
    virtual double sampleRate() const = 0;

    // Starts pulling frames from renderer, which must outlive the output. False, with error set,
    // when the stream cannot start.
    virtual bool start(AudioRenderer& renderer, std::string& error) = 0;

    // The renderer has work (a message waits, a recording starts): an output resting because
    // its renderer was quiet resumes at once. Any thread; never blocks.
    virtual void wake() = 0;

    // "jack", "pulseaudio" or "alsa".
    virtual std::string name() const = 0;

    // The delay the stream's buffer adds, in milliseconds, as the output set it up.
    virtual double latencyMs() const = 0;

    // How often the stream ran dry while it should have been playing (a dropout), as far as
    // the sound system tells.
    virtual std::uint64_t underruns() const = 0;
};

} // namespace tastoria
