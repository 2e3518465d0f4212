/*
 * Records the built-in synth's stereo float frames from a SynthOutputTap as 16-bit PCM in memory.
 * start makes a libsamplerate converter for the ratio of the chosen rate to the tap's rate and
 * launches collectorLoop. Every kCollectInterval, or at once through collect, collectLocked takes
 * the tap's frames, resamples them and passes them to appendFrames, which makes 1 or 2 channels
 * and either crossfades over a join or appends. pause and stop flush the converter, and resume
 * sets a join over the old part's last kJoinMs. One mutex guards all of this state.
 */
#include "sound/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace tastoria {
namespace {

constexpr int kStereo = 2;

std::int16_t toSample(float value) {
    // Clamps to [-1, 1] and scales by 32767 with lrint rounding: 1.0 gives 32767, -1.0 gives
    // -32767, and 0.5 gives 16384, because 16383.5 rounds to even.
    return static_cast<std::int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

bool RecordingFormat::isSupported() const {
    const bool rateKnown =
        sampleRate == 8000 || sampleRate == 11025 || sampleRate == 22050 || sampleRate == 44100;
    return (channels == 1 || channels == 2) && rateKnown && bitsPerSample == 16;
}

void AudioRecorder::ResamplerDeleter::operator()(SRC_STATE_tag* state) const {
    src_delete(state);
}

AudioRecorder::AudioRecorder(std::shared_ptr<SynthOutputTap> tap) : m_tap(std::move(tap)) {}

AudioRecorder::~AudioRecorder() {
    stop();
}

bool AudioRecorder::setFormat(const RecordingFormat& format) {
    if (!format.isSupported()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_format = format;
    return true;
}

bool AudioRecorder::start() {
    std::lock_guard lock(m_mutex);
    if (m_recording || !m_tap->hasSource()) {
        return false;
    }
    // Output rate over source rate: recording at 22050 from a synth at 44100 gives 0.5, so every
    // two synth frames become about one.
    const double ratio = m_format.sampleRate / m_tap->sourceRate();
    int error = 0;
    std::unique_ptr<SRC_STATE_tag, ResamplerDeleter> resampler(
        src_new(SRC_SINC_MEDIUM_QUALITY, kStereo, &error));
    if (!resampler || src_is_valid_ratio(ratio) == 0) {
        return false;
    }
    m_resampler = std::move(resampler);
    m_ratio = ratio;
    m_audio = PcmAudio{m_format.sampleRate, m_format.channels, {}};
    m_joinStart = m_joinLength = m_joinDone = 0;
    m_recording = true;
    m_paused = false;
    // Frames left in the ring from an earlier recording's last moment are not this one's.
    m_input.clear();
    m_tap->take(m_input);
    m_tap->startListening();
    m_collectorStop = false;
    m_collector = std::thread([this] { collectorLoop(); });
    return true;
}

void AudioRecorder::pause() {
    std::lock_guard lock(m_mutex);
    if (!m_recording || m_paused) {
        return;
    }
    m_tap->stopListening();
    // Flushing with end of input ends the paused part on the synth's last frame; src_reset then
    // clears the filter so the next part starts fresh.
    collectLocked(true);
    src_reset(m_resampler.get());
    m_paused = true;
}

void AudioRecorder::resume() {
    std::lock_guard lock(m_mutex);
    if (!m_recording || !m_paused) {
        return;
    }
    // A block the audio thread was handing over at the pause belongs to neither part.
    m_input.clear();
    m_tap->take(m_input);
    const std::size_t frames = m_audio.frameCount();
    // At 22050 frames per second, 10 ms is lround(220.5) = 221 frames, or fewer when less has been
    // recorded; that many new frames are blended over the old tail instead of appended.
    m_joinLength = std::min(
        frames, static_cast<std::size_t>(std::lround(kJoinMs * m_format.sampleRate / 1000.0)));
    m_joinStart = frames - m_joinLength;
    m_joinDone = 0;
    m_paused = false;
    m_tap->startListening();
}

void AudioRecorder::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_recording) {
            return;
        }
        m_tap->stopListening();
        if (!m_paused) {
            collectLocked(true);
        }
        m_recording = false;
        m_paused = false;
        // The collector is joined outside the lock, because its loop needs m_mutex to see
        // m_collectorStop and leave.
        m_collectorStop = true;
    }
    stopCollector();
}

void AudioRecorder::stopCollector() {
    m_wake.notify_all();
    if (m_collector.joinable()) {
        m_collector.join();
    }
}

void AudioRecorder::collectorLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_collectorStop) {
        // Wakes after kCollectInterval or earlier when stop notifies, so the flags are checked
        // again after every wake.
        m_wake.wait_for(lock, kCollectInterval);
        if (!m_collectorStop && m_recording && !m_paused) {
            collectLocked(false);
        }
    }
}

bool AudioRecorder::isRecording() const {
    std::lock_guard lock(m_mutex);
    return m_recording;
}

bool AudioRecorder::isPaused() const {
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void AudioRecorder::collect() {
    std::lock_guard lock(m_mutex);
    if (m_recording && !m_paused) {
        collectLocked(false);
    }
}

// Resamples what the tap holds and appends it; endOfInput flushes the converter's filter, so
// the part ends with the synth's last frame.
void AudioRecorder::collectLocked(bool endOfInput) {
    m_input.clear();
    m_tap->take(m_input);
    SRC_DATA data{};
    data.data_in = m_input.data();
    data.input_frames = static_cast<long>(m_input.size() / kStereo);
    data.src_ratio = m_ratio;
    data.end_of_input = endOfInput ? 1 : 0;
    // With no input and no flush asked there is nothing to do; an end-of-input call still runs to
    // drain the filter.
    if (data.input_frames == 0 && !endOfInput) {
        return;
    }
    for (;;) {
        const long capacity = static_cast<long>(std::ceil(data.input_frames * m_ratio)) + 256;
        m_output.resize(static_cast<std::size_t>(capacity * kStereo));
        data.data_out = m_output.data();
        data.output_frames = capacity;
        if (src_process(m_resampler.get(), &data) != 0) {
            return;
        }
        m_output.resize(static_cast<std::size_t>(data.output_frames_gen * kStereo));
        appendFrames(m_output);
        data.data_in += data.input_frames_used * kStereo;
        data.input_frames -= data.input_frames_used;
        // The loop stops when a pass neither consumed nor produced frames (a drained flush), or
        // when all input is used and no flush was asked.
        const bool progressed = data.input_frames_used > 0 || data.output_frames_gen > 0;
        if (!progressed || (data.input_frames == 0 && !endOfInput)) {
            return;
        }
    }
}

void AudioRecorder::appendFrames(const std::vector<float>& stereo) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    std::int16_t frame[kStereo];
    for (std::size_t i = 0; i + 1 < stereo.size(); i += kStereo) {
        if (channels == 1) {
            frame[0] = toSample(0.5f * (stereo[i] + stereo[i + 1]));
        } else {
            frame[0] = toSample(stereo[i]);
            frame[1] = toSample(stereo[i + 1]);
        }
        if (m_joinDone < m_joinLength) {
            // Fade from the old part's end into the new part's start.
            const double t =
                (static_cast<double>(m_joinDone) + 0.5) / static_cast<double>(m_joinLength);
            std::int16_t* old = &m_audio.samples[(m_joinStart + m_joinDone) * channels];
            for (std::size_t c = 0; c < channels; ++c) {
                old[c] = static_cast<std::int16_t>(std::lround(old[c] * (1.0 - t) + frame[c] * t));
            }
            ++m_joinDone;
            continue;
        }
        m_audio.samples.insert(m_audio.samples.end(), frame, frame + channels);
    }
}

PcmAudio AudioRecorder::recording() const {
    std::lock_guard lock(m_mutex);
    return m_audio;
}

bool AudioRecorder::saveWav(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    if (m_resampler == nullptr) {
        return false; // nothing was ever recorded
    }
    return writeWavFile(path, m_audio);
}

} // namespace tastoria
