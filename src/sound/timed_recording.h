#pragma once

#include "sound/midi_backend.h"
#include "sound/timed_message.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tastoria {

// Every message sent to the devices of a TimedRecordingDeviceSet, in order, each stamped with
// the time that the caller's clock gives when it is sent. With a virtual clock the stamps are the
// exact virtual times of a playback however fast it runs, which is what the command-line trace,
// the MIDI-file and WAV rendering of a score need; the steady-clock MidiRecording cannot give
// that.
//
// Thread safety: any thread. The clock is read under the recording's lock, so the stamps of a
// monotonic clock never decrease along the list.
class TimedRecording {
public:
    // Milliseconds since the start of the recording. Called once per message, under the lock.
    using Clock = std::function<double()>;

    explicit TimedRecording(Clock clock);

    void append(std::uint32_t packed);
    // The clock's time now, and how many messages have been recorded since the last take: a
    // caller marks a point of the recording with them.
    double nowMs() const;
    std::size_t messageCount() const;
    // The messages recorded so far, moved out: the recording goes on from empty.
    std::vector<TimedMessage> takeMessages();

private:
    mutable std::mutex m_mutex;
    Clock m_clock;
    std::vector<TimedMessage> m_messages;
};

// A device set of one silent device that records into a TimedRecording. Position 0 (the mapper,
// id -1) and device 0 open the same recording; the device accepts every message.
class TimedRecordingDeviceSet : public MidiDeviceSet {
public:
    explicit TimedRecordingDeviceSet(std::shared_ptr<TimedRecording> recording);

    int deviceCount() override;
    std::optional<std::string> deviceName(int id) override;
    std::unique_ptr<MidiBackend> openDevice(int id) override;

private:
    std::shared_ptr<TimedRecording> m_recording;
};

} // namespace tastoria
