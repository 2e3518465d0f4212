#include "app/metronome_click.h"
#include "sound/midi_out.h"
#include "sound/timed_recording.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// A click is a percussion note on channel 10, struck and released at once; the count-in's first
// click has a sound of its own.
TEST(MetronomeClick, StrikesAPercussionNoteAndReleasesIt) {
    auto recording = std::make_shared<TimedRecording>([] { return 0.0; });
    MidiOut midi(std::make_shared<TimedRecordingDeviceSet>(recording));
    ASSERT_TRUE(midi.open(0));
    metronomeClick(midi, true);
    metronomeClick(midi, false);
    std::vector<std::uint32_t> packed;
    for (const TimedMessage& message : recording->takeMessages()) {
        packed.push_back(message.packed);
    }
    EXPECT_EQ(packed, (std::vector<std::uint32_t>{0x644C99, 0x004C89, 0x644D99, 0x004D89}));
}

} // namespace
} // namespace tastoria
