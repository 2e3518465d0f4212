/*
 * Plays the renderer's frames through a JACK client that never starts a server. open connects the
 * client and registers two output ports. start installs the process, xrun and shutdown callbacks,
 * activates the client and wires the ports to the first physical playback ports. From then on,
 * JACK's thread calls process, which renders straight into the port buffers. xrun counts dropouts
 * and shutdown notes that the server went away, both in atomics because these callbacks run on
 * JACK's thread. The destructor deactivates only an active client whose server still runs, then
 * closes it.
 */
#include "sound/jack_audio_output.h"

#include "sound/sound_library_log.h"

#include <algorithm>
#include <jack/jack.h>

namespace tastoria {

std::unique_ptr<JackAudioOutput> JackAudioOutput::open(std::string& error) {
    routeSoundLibraryLogs();
    // If a later step fails, output's destructor closes the half-made client, since m_client is
    // already set and m_active is still false.
    std::unique_ptr<JackAudioOutput> output(new JackAudioOutput());
    jack_status_t status{};
    output->m_client = jack_client_open("Tastoria", JackNoStartServer, &status);
    if (output->m_client == nullptr) {
        error = (status & JackServerFailed) != 0 ? "JACK: no JACK server is running"
                                                 : "JACK: the server refused the client";
        return nullptr;
    }
    output->m_sampleRate = jack_get_sample_rate(output->m_client);
    const char* names[2] = {"out_left", "out_right"};
    for (int channel = 0; channel < 2; ++channel) {
        output->m_ports[channel] = jack_port_register(output->m_client, names[channel],
                                                      JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (output->m_ports[channel] == nullptr) {
            error = "JACK: the server refused the output port " + std::string(names[channel]);
            return nullptr;
        }
    }
    return output;
}

JackAudioOutput::~JackAudioOutput() {
    if (m_client == nullptr) {
        return;
    }
    if (m_active && !m_serverGone.load()) {
        jack_deactivate(m_client);
    }
    jack_client_close(m_client);
}

bool JackAudioOutput::start(AudioRenderer& renderer, std::string& error) {
    m_renderer = &renderer;
    jack_set_process_callback(m_client, &JackAudioOutput::process, this);
    jack_set_xrun_callback(m_client, &JackAudioOutput::xrun, this);
    jack_on_shutdown(m_client, &JackAudioOutput::shutdown, this);
    if (jack_activate(m_client) != 0) {
        error = "JACK: the client could not be activated";
        return false;
    }
    m_active = true;
    // The first two physical playback ports; without any the ports stay free for the user's
    // own connections (a patchbay, a session manager).
    const char** playback = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsPhysical | JackPortIsInput);
    if (playback != nullptr) {
        for (int channel = 0; channel < 2 && playback[channel] != nullptr; ++channel) {
            jack_connect(m_client, jack_port_name(m_ports[channel]), playback[channel]);
        }
        // A mono device: both channels to its one port.
        if (playback[0] != nullptr && playback[1] == nullptr) {
            jack_connect(m_client, jack_port_name(m_ports[1]), playback[0]);
        }
        jack_free(playback);
    }
    return true;
}

std::string JackAudioOutput::portName(int channel) const {
    // Channels outside 0..1 are clamped, so -1 names the left port and 5 the right.
    return jack_port_name(m_ports[std::clamp(channel, 0, 1)]);
}

double JackAudioOutput::latencyMs() const {
    jack_latency_range_t range{};
    jack_port_get_latency_range(m_ports[0], JackPlaybackLatency, &range);
    // Uses the larger of the port's playback latency and one period: 256 frames at 48000 give 5.33
    // ms.
    const jack_nframes_t frames = std::max(range.max, jack_get_buffer_size(m_client));
    return m_sampleRate > 0 ? frames * 1000.0 / m_sampleRate : 0.0;
}

int JackAudioOutput::process(std::uint32_t frames, void* self) {
    auto* output = static_cast<JackAudioOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(output->m_ports[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(output->m_ports[1], frames));
    // render's quiet result is not used here; the renderer has already written both buffers, which
    // JACK then plays.
    output->m_renderer->render(static_cast<int>(frames), left, right);
    // Returning 0 tells JACK the client keeps running.
    return 0;
}

int JackAudioOutput::xrun(void* self) {
    static_cast<JackAudioOutput*>(self)->m_xruns.fetch_add(1);
    return 0;
}

void JackAudioOutput::shutdown(void* self) {
    static_cast<JackAudioOutput*>(self)->m_serverGone.store(true);
}

} // namespace tastoria
