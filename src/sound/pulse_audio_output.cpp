/*
 * Plays rendered audio through PulseAudio on a thread of its own. open connects a context on a
 * private main loop and waits until it is ready. start launches the thread, which connects a float
 * stereo playback stream, reports the result through a promise, then runs the loop. The server's
 * write callback calls fill, which renders a period at a time and interleaves left and right.
 * After a quiet period the stream rests, and wake with resumeIfWoken restarts it when the renderer
 * has work. The destructor stops the thread before freeing stream, context and loop.
 */
#include "sound/pulse_audio_output.h"

#include "sound/realtime_scheduling.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <pulse/pulseaudio.h>

namespace tastoria {
namespace {

// One frame: a float for the left channel and one for the right.
constexpr std::size_t kFrameBytes = 2 * sizeof(float);
constexpr auto kConnectTimeout = std::chrono::seconds(2);

// Runs the loop until done() or the deadline; false at the deadline.
template <typename Done> bool iterateUntil(pa_mainloop* loop, Done&& done) {
    // The deadline covers the whole wait, not each pass through the loop.
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Each poll waits at most 50,000 µs, so the deadline is checked at least every 50 ms.
        if (pa_mainloop_prepare(loop, 50'000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            return false;
        }
    }
    return true;
}

std::string contextError(pa_context* context) {
    return pa_strerror(pa_context_errno(context));
}

} // namespace

// The two channel buffers hold one period each, which is why fill never renders more than a period
// at once.
PulseAudioOutput::PulseAudioOutput(const LiveAudioSettings& settings)
    : m_settings(settings), m_left(static_cast<std::size_t>(settings.periodSize)),
      m_right(static_cast<std::size_t>(settings.periodSize)) {}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::open(const LiveAudioSettings& settings,
                                                         std::string& error) {
    std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput(settings.clamped()));
    output->m_loop = pa_mainloop_new();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tastoria");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "tastoria");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    output->m_context =
        pa_context_new_with_proplist(pa_mainloop_get_api(output->m_loop), "Tastoria", properties);
    pa_proplist_free(properties);
    pa_context* context = output->m_context;
    // NOAUTOSPAWN means no server is started when none is running. Returning nullptr destroys
    // output, and its destructor frees the context and loop.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = "PulseAudio: " + contextError(context);
        return nullptr;
    }
    const bool settled = iterateUntil(output->m_loop, [context] {
        const pa_context_state_t state = pa_context_get_state(context);
        // Waiting stops on READY or on any failed or terminated state; the check that follows
        // tells them apart.
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!settled || pa_context_get_state(context) != PA_CONTEXT_READY) {
        error = "PulseAudio: " + (settled ? contextError(context) : std::string("no answer"));
        return nullptr;
    }
    return output;
}

PulseAudioOutput::~PulseAudioOutput() {
    // The flag is set before the loop is woken, so run sees it once the current iteration returns.
    m_stop.store(true);
    if (m_thread.joinable()) {
        pa_mainloop_wakeup(m_loop);
        m_thread.join();
    }
    if (m_stream != nullptr) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context != nullptr) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop != nullptr) {
        pa_mainloop_free(m_loop);
    }
}

bool PulseAudioOutput::start(AudioRenderer& renderer, std::string& error) {
    if (m_thread.joinable()) {
        error = "PulseAudio: the stream runs already";
        return false;
    }
    m_renderer = &renderer;
    std::promise<std::string> connected;
    std::future<std::string> result = connected.get_future();
    // start blocks on result.get() until the thread has set the promise, so `connected` outlives
    // its use on the thread.
    m_thread = std::thread([this, &connected] {
        if (m_settings.realtime) {
            const RealtimeOutcome realtime = requestRealtimeScheduling();
            // Being refused realtime scheduling is only reported, and playback goes on.
            if (!realtime.granted) {
                reportNoRealtimeOnce(realtime.detail);
            }
        }
        std::string problem;
        const bool ok = connectStream(problem);
        // The value is set before run, so start returns as soon as the stream connects; an empty
        // string means success.
        connected.set_value(ok ? std::string() : problem);
        if (ok) {
            run();
        }
    });
    error = result.get();
    if (!error.empty()) {
        // On failure the thread skips run and ends, so the join returns promptly.
        m_thread.join();
        return false;
    }
    return true;
}

bool PulseAudioOutput::connectStream(std::string& error) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE,
                                static_cast<std::uint32_t>(m_settings.sampleRate), 2};
    m_stream = pa_stream_new(m_context, "Tastoria", &format, nullptr);
    if (m_stream == nullptr) {
        error = "PulseAudio: " + contextError(m_context);
        return false;
    }
    pa_stream_set_write_callback(m_stream, &PulseAudioOutput::onWritable, this);
    pa_stream_set_underflow_callback(m_stream, &PulseAudioOutput::onUnderflow, this);
    // Example: a periodSize of 256 gives 2048 bytes a period; with 3 periods, tlength is 6144
    // bytes.
    const auto periodBytes = static_cast<std::uint32_t>(m_settings.periodSize * kFrameBytes);
    pa_buffer_attr attributes{};
    // -1 leaves maxlength and fragsize to the server.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = periodBytes * static_cast<std::uint32_t>(m_settings.periods);
    attributes.minreq = periodBytes;
    // A prebuf of one period means the server starts playback once a period is buffered.
    attributes.prebuf = periodBytes;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr) < 0) {
        error = "PulseAudio: " + contextError(m_context);
        return false;
    }
    pa_stream* stream = m_stream;
    const bool settled = iterateUntil(m_loop, [stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        error = "PulseAudio: " + (settled ? contextError(m_context) : std::string("no answer"));
        return false;
    }
    // The server adjusts the buffer to its sink; what it granted is the delay the user gets.
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream)) {
        // Example: a granted tlength of 6144 bytes at 48000 Hz is 768 frames, which is 16 ms.
        m_latencyMs.store(static_cast<double>(granted->tlength) / kFrameBytes * 1000.0 /
                          m_settings.sampleRate);
    }
    return true;
}

void PulseAudioOutput::run() {
    while (!m_stop.load()) {
        // This blocks until an event or pa_mainloop_wakeup arrives; callbacks, onWritable
        // included, run inside this call on this thread.
        if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0) {
            break;
        }
        // After each iteration, a resting stream is restarted if the renderer has queued work.
        resumeIfWoken();
    }
}

void PulseAudioOutput::wake() {
    // Only a resting stream needs waking, since a running one is fed by write callbacks.
    if (m_resting.load()) {
        pa_mainloop_wakeup(m_loop);
    }
}

void PulseAudioOutput::resumeIfWoken() {
    if (!m_resting.load() || !m_renderer->hasWork()) {
        return;
    }
    m_resting.store(false);
    const std::size_t writable = pa_stream_writable_size(m_stream);
    // An unknown writable size becomes 0, and fill then still writes one period.
    fill(writable == static_cast<std::size_t>(-1) ? 0 : writable);
}

void PulseAudioOutput::onWritable(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    static_cast<PulseAudioOutput*>(self)->fill(bytes);
}

void PulseAudioOutput::onUnderflow(pa_stream* /*stream*/, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    // Underflows while resting are expected, so they are not counted.
    if (!output->m_resting.load()) {
        output->m_underruns.fetch_add(1);
    }
}

// Writes the frames the server asked for (at least one period, so a woken stream starts at
// once), a period at most per render; stops after a quiet period unless a message came in
// meanwhile (the renderer's queue is checked after the flag is set, and wake() checks the flag
// after queueing, so one of the two sees the other).
void PulseAudioOutput::fill(std::size_t bytes) {
    if (m_resting.load() || m_renderer == nullptr) {
        return;
    }
    const auto period = static_cast<std::size_t>(m_settings.periodSize);
    // Example: a request of 3000 bytes with a period of 256 is 375 frames, rendered as 256 then
    // 119; a request of 0 bytes still gets one period.
    std::size_t frames = std::max(period, bytes / kFrameBytes);
    while (frames > 0) {
        const std::size_t chunk = std::min(frames, period);
        frames -= chunk;
        const bool sounding =
            m_renderer->render(static_cast<int>(chunk), m_left.data(), m_right.data());
        void* data = nullptr;
        std::size_t size = chunk * kFrameBytes;
        // If the server gives less room than the chunk needs, the write is cancelled and the rest
        // of the request is dropped.
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || size < chunk * kFrameBytes) {
            pa_stream_cancel_write(m_stream);
            return;
        }
        auto* interleaved = static_cast<float*>(data);
        for (std::size_t i = 0; i < chunk; ++i) {
            interleaved[2 * i] = m_left[i];
            interleaved[2 * i + 1] = m_right[i];
        }
        pa_stream_write(m_stream, data, chunk * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        if (!sounding && m_settings.pauseWhenQuiet) {
            // Once resting, fill does nothing until resumeIfWoken clears the flag. If work arrived
            // in the meantime, the flag is cleared at once and filling continues.
            m_resting.store(true);
            if (!m_renderer->hasWork()) {
                return;
            }
            m_resting.store(false);
        }
    }
}

} // namespace tastoria
