/*
 * Tests a recording device set that stamps each message with the time an injected clock reports at
 * sending. The set offers the mapper and one device, and both feed the same recording.
 * takeMessages returns the messages in the order they were sent.
 */
#include "sound/midi_out.h"
#include "sound/timed_recording.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(TimedRecordingTest, StampsEachMessageWithTheClockAtSending) {
    double now = 0;
    // The clock reads now by reference, so changing now between sends moves the stamps.
    auto recording = std::make_shared<TimedRecording>([&now] { return now; });
    MidiOut midi(std::make_shared<TimedRecordingDeviceSet>(recording));
    ASSERT_TRUE(midi.open(0));
    midi.noteOn(60, 100);
    now = 150.5;
    midi.noteOff(60, 100);
    // One call gives two messages, a control change 0xB0 and a program change 0x5C0, both stamped
    // 150.5.
    midi.selectProgram(5);

    std::vector<TimedMessage> messages = recording->takeMessages();
    ASSERT_EQ(messages.size(), 4u);
    std::pair<double, std::uint32_t> expected[] = {
        {0, 0x00643C90}, {150.5, 0x00643C80}, {150.5, 0x000000B0}, {150.5, 0x000005C0}};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].ms, expected[i].first) << i;
        EXPECT_EQ(messages[i].packed, expected[i].second) << i;
    }
}

TEST(TimedRecordingTest, MapperAndOneDeviceShareTheRecording) {
    auto recording = std::make_shared<TimedRecording>([] { return 7.0; });
    auto devices = std::make_shared<TimedRecordingDeviceSet>(recording);
    EXPECT_EQ(devices->deviceCount(), 1);
    // Index -1 names the mapper, and 0 is the only valid device index.
    EXPECT_TRUE(devices->deviceName(-1).has_value());
    EXPECT_TRUE(devices->deviceName(0).has_value());
    EXPECT_FALSE(devices->deviceName(1).has_value());

    MidiOut midi(devices);
    // Positions 0 and 1, the mapper and the single device, both open and record into the same
    // recording.
    for (int position : {0, 1}) {
        ASSERT_TRUE(midi.open(position)) << position;
        midi.noteOn(60 + position);
    }
    EXPECT_FALSE(midi.open(2));
    std::vector<TimedMessage> messages = recording->takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    // Note 61 at the default velocity 127 packs as 0x7F << 16 | 0x3D << 8 | 0x90.
    EXPECT_EQ(messages[1].packed, 0x007F3D90u);
    EXPECT_EQ(messages[1].ms, 7.0);
}

} // namespace
} // namespace tastoria
