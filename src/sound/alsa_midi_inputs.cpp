/*
 * Lists and opens the ALSA sequencer's MIDI input ports through RtMidi. portNames and open each
 * make a fresh sequencer client with connectToSequencer, and both report nothing when it returns
 * nullptr. open looks the full name up again by index and hands the client to an
 * AlsaInputConnection. That connection's start registers deliver as RtMidi's callback before the
 * port opens, so each non-empty message reaches the listener as raw bytes. The connection owns the
 * client; destroying it closes the port and then drops the callback.
 */
#include "sound/alsa_midi_inputs.h"

#include "sound/sound_library_log.h"

#include <RtMidi.h>
#include <unistd.h>

namespace tastoria {
namespace {

constexpr const char* kClientName = "Tastoria Input";
constexpr const char* kSequencerDevice = "/dev/snd/seq";

// Once this is installed, RtMidi reports later problems here instead of printing or throwing, and
// they are dropped.
void ignoreRtMidiError(RtMidiError::Type /*type*/, const std::string& /*text*/, void* /*data*/) {}

// A sequencer client for input, or nullptr when there is no sequencer. RtMidi's constructor
// prints to standard error before it throws, so a missing sequencer device is not even tried.
std::unique_ptr<RtMidiIn> connectToSequencer() {
    routeSoundLibraryLogs();
    if (::access(kSequencerDevice, R_OK | W_OK) != 0) {
        return nullptr;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
        in->setErrorCallback(ignoreRtMidiError, nullptr);
        return in;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

class AlsaInputConnection : public MidiInputConnection {
public:
    AlsaInputConnection(std::unique_ptr<RtMidiIn> in, MidiInputListener& listener)
        : m_in(std::move(in)), m_listener(listener) {}

    // RtMidi stops its thread and joins it in closePort, so no call comes after this returns.
    ~AlsaInputConnection() override {
        m_in->closePort();
        m_in->cancelCallback();
    }

    bool start(unsigned int port) {
        m_in->setCallback(&AlsaInputConnection::deliver, this);
        // In RtMidi's argument order this ignores system exclusive, timing and active sensing
        // messages, so deliver never receives them.
        m_in->ignoreTypes(true, true, true);
        m_in->openPort(port, kClientName);
        return m_in->isPortOpen();
    }

private:
    static void deliver(double /*deltaSeconds*/, std::vector<unsigned char>* message,
                        void* self) {
        // A null or empty message is skipped, so the listener always gets at least one byte.
        if (message != nullptr && !message->empty()) {
            static_cast<AlsaInputConnection*>(self)->m_listener.received(message->data(),
                                                                         message->size());
        }
    }

    std::unique_ptr<RtMidiIn> m_in;
    MidiInputListener& m_listener;
};

} // namespace

std::vector<std::string> AlsaMidiInputs::portNames() {
    std::vector<std::string> names;
    std::unique_ptr<RtMidiIn> in = connectToSequencer();
    if (!in) {
        return names;
    }
    const unsigned int count = in->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        std::string name = in->getPortName(i);
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::unique_ptr<MidiInputConnection> AlsaMidiInputs::open(const std::string& fullName,
                                                          MidiInputListener& listener) {
    std::unique_ptr<RtMidiIn> in = connectToSequencer();
    if (!in) {
        return nullptr;
    }
    const unsigned int count = in->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (in->getPortName(i) == fullName) {
            auto connection = std::make_unique<AlsaInputConnection>(std::move(in), listener);
            // A failed start destroys the connection here, closing the port and dropping its
            // callback.
            if (!connection->start(i)) {
                return nullptr;
            }
            return connection;
        }
    }
    return nullptr;
}

} // namespace tastoria
