#include "sound/alsa_port_output.h"

#include "sound/short_message_shape.h"
#include "sound/sound_library_log.h"
#include "text/gbk.h"

#include <RtMidi.h>
#include <unistd.h>

namespace tastoria {
namespace {

constexpr const char* kClientName = "Tastoria";
constexpr std::size_t kMaxNameBytes = 31;
constexpr const char* kSequencerDevice = "/dev/snd/seq";

// RtMidi reports problems to this callback instead of printing them or throwing, once set.
void ignoreRtMidiError(RtMidiError::Type /*type*/, const std::string& /*text*/, void* failed) {
    if (failed != nullptr) {
        *static_cast<bool*>(failed) = true;
    }
}

// A sequencer client, or nullptr when there is no sequencer. RtMidi's constructor prints to
// standard error before it throws, so a missing sequencer device is not even tried.
std::unique_ptr<RtMidiOut> connectToSequencer() {
    routeSoundLibraryLogs();
    if (::access(kSequencerDevice, R_OK | W_OK) != 0) {
        return nullptr;
    }
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        out->setErrorCallback(ignoreRtMidiError, nullptr);
        return out;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::string withoutAddress(const std::string& fullName) {
    std::size_t space = fullName.find_last_of(' ');
    if (space != std::string::npos &&
        fullName.find_first_not_of("0123456789:", space + 1) == std::string::npos &&
        fullName.find(':', space + 1) != std::string::npos) {
        return fullName.substr(0, space);
    }
    return fullName;
}

std::string cutAtCharacterBoundary(const std::string& gbkText, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < gbkText.size()) {
        std::size_t next = end + characterLength(gbkText, end);
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return gbkText.substr(0, end);
}

} // namespace

AlsaPortOutput::AlsaPortOutput(std::unique_ptr<RtMidiOut> out) : m_out(std::move(out)) {}

// An outside instrument keeps sounding whatever it was told last: a note still held when the
// program ends or another device is picked would ring on there for ever. So closing the port
// first tells every channel "all notes off" (controller 123), as a sequencer does when it stops.
AlsaPortOutput::~AlsaPortOutput() {
    if (!m_out || !m_out->isPortOpen()) {
        return;
    }
    for (unsigned char channel = 0; channel < 16; ++channel) {
        const unsigned char allNotesOff[3] = {static_cast<unsigned char>(0xB0 | channel), 123, 0};
        m_out->sendMessage(allNotesOff, sizeof allNotesOff);
    }
}

std::vector<std::string> AlsaPortOutput::listPorts() {
    std::unique_ptr<RtMidiOut> out = connectToSequencer();
    std::vector<std::string> names;
    if (!out) {
        return names;
    }
    unsigned int count = out->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        std::string name = out->getPortName(i);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::unique_ptr<AlsaPortOutput> AlsaPortOutput::open(const std::string& fullName) {
    std::unique_ptr<AlsaPortOutput> port(new AlsaPortOutput(connectToSequencer()));
    if (!port->m_out) {
        return nullptr;
    }
    port->m_out->setErrorCallback(ignoreRtMidiError, &port->m_failed);
    unsigned int count = port->m_out->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (port->m_out->getPortName(i) == fullName) {
            port->m_out->openPort(i, kClientName);
            if (!port->m_out->isPortOpen()) {
                return nullptr;
            }
            return port;
        }
    }
    return nullptr;
}

std::string AlsaPortOutput::displayName(const std::string& fullName) {
    std::string name = withoutAddress(fullName);
    std::size_t colon = name.find(':');
    if (colon != std::string::npos) {
        std::string client = name.substr(0, colon);
        std::string port = name.substr(colon + 1);
        if (port.compare(0, client.size(), client) == 0) {
            name = port;
        }
    }
    return cutAtCharacterBoundary(utf8ToGbk(name), kMaxNameBytes);
}

bool AlsaPortOutput::sendShortMessage(std::uint32_t packed) {
    if (!isWellFormedShortMessage(packed)) {
        return false;
    }
    ShortMessage message = unpackShortMessage(packed);
    const unsigned char bytes[3] = {message.status, message.data1, message.data2};
    m_failed = false;
    m_out->sendMessage(bytes, static_cast<std::size_t>(shortMessageLength(message.status)));
    return !m_failed;
}

} // namespace tastoria
