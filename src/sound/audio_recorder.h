#pragma once

#include "sound/synth_output_tap.h"
#include "sound/wav_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SRC_STATE_tag;

namespace tastoria {

// What a recording is kept as. The recorder takes 1 or 2 channels at 8000, 11025, 22050 or
// 44100 frames per second, in 16 bits.
struct RecordingFormat {
    int channels = 2;
    int sampleRate = 22050;
    int bitsPerSample = 16;

    bool isSupported() const;
};

// The recorder of the recording window: records what the built-in synth plays (its keys,
// mouse play and auto-play alike) from a SynthOutputTap, so no loop-back device or sound-card
// setting is needed. The synth's frames are resampled to the format's rate by libsamplerate
// (a band-limited sinc converter, never by dropping samples) and kept in memory until the next
// recording starts; playback and saving can use them any number of times.
//
// Pause and continue join the parts into one: the first 10 ms after continuing fade into the
// last 10 ms before the pause, so the join has neither a gap nor a click.
//
// While recording, a collector thread takes the tap's frames every kCollectInterval, so the
// audio thread only copies a block into the tap's ring. collect() does the same at once (for
// owners that render the synth themselves). Every operation is thread-safe; the window calls
// them on the GUI thread.
class AudioRecorder {
public:
    static constexpr std::chrono::milliseconds kCollectInterval{20};
    static constexpr double kJoinMs = 10.0;

    explicit AudioRecorder(std::shared_ptr<SynthOutputTap> tap);
    ~AudioRecorder();

    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // The format of the next recording; false (and the format unchanged) for one that the
    // recorder cannot keep.
    bool setFormat(const RecordingFormat& format);

    // Starts a new recording, dropping the previous one. False, with nothing changed, when no
    // built-in synth plays (the device list selects an outside device, or the synth could not
    // open) or a recording is already running.
    bool start();
    // Pausing an idle or paused recorder, or continuing one that is not paused, does nothing.
    void pause();
    void resume();
    // Ends the recording; what was recorded stays. Harmless when idle.
    void stop();

    bool isRecording() const;
    bool isPaused() const;

    // Moves what the tap has heard into the recording.
    void collect();

    // A copy of the recording so far, in the format it was started with.
    PcmAudio recording() const;
    // Writes the recording as a WAVE file, replacing path through a temporary file; false when
    // the file cannot be written (the old file then stays as it was).
    bool saveWav(const std::string& path) const;

    // How many synth frames the tap could not keep because the collector fell behind.
    std::uint64_t droppedFrames() const { return m_tap->droppedFrames(); }

private:
    struct ResamplerDeleter {
        void operator()(SRC_STATE_tag* state) const;
    };

    void collectLocked(bool endOfInput);
    void appendFrames(const std::vector<float>& stereo);
    void stopCollector();
    void collectorLoop();

    std::shared_ptr<SynthOutputTap> m_tap;

    mutable std::mutex m_mutex;
    RecordingFormat m_format;
    std::unique_ptr<SRC_STATE_tag, ResamplerDeleter> m_resampler;
    double m_ratio = 1.0;
    bool m_recording = false;
    bool m_paused = false;
    PcmAudio m_audio;
    // The join of a continued recording: frames of the old part that the new one fades over.
    std::size_t m_joinStart = 0;
    std::size_t m_joinLength = 0;
    std::size_t m_joinDone = 0;
    std::vector<float> m_input;
    std::vector<float> m_output;

    std::condition_variable m_wake;
    bool m_collectorStop = false;
    std::thread m_collector;
};

} // namespace tastoria
