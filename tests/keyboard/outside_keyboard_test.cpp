#include "keyboard/outside_keyboard.h"
#include "keyboard/live_recorder.h"
#include "keyboard_fixture.h"

#include <map>

namespace tastoria::test {
namespace {

constexpr int kVkA = 65;
constexpr int kNoteA = 36;

// A sequencer without hardware: ports by name, and the listener of the one opened, so a test
// sends what an outside keyboard would.
class FakeInputPorts : public MidiInputPorts {
public:
    std::vector<std::string> names{"Keys:Keys MIDI 1 24:0", "Pads:Pads 28:0"};
    std::map<std::string, MidiInputListener*> open_;
    int closed = 0;

    std::vector<std::string> portNames() override { return names; }

    std::unique_ptr<MidiInputConnection> open(const std::string& fullName,
                                              MidiInputListener& listener) override {
        if (std::find(names.begin(), names.end(), fullName) == names.end()) {
            return nullptr;
        }
        open_[fullName] = &listener;
        return std::make_unique<Connection>(*this, fullName);
    }

    void send(const std::string& port, std::vector<std::uint8_t> bytes) {
        auto it = open_.find(port);
        if (it != open_.end()) {
            it->second->received(bytes.data(), bytes.size());
        }
    }

private:
    struct Connection : MidiInputConnection {
        Connection(FakeInputPorts& owner, std::string portName)
            : m_owner(owner), m_name(std::move(portName)) {}
        ~Connection() override {
            m_owner.open_.erase(m_name);
            ++m_owner.closed;
        }
        FakeInputPorts& m_owner;
        std::string m_name;
    };
};

struct StrikeLog : LiveStrikeObserver {
    std::vector<LiveStrike> strikes;
    void struck(const LiveStrike& strike) override { strikes.push_back(strike); }
};

class OutsideKeyboardTest : public KeyboardFixture {
protected:
    FakeInputPorts ports;
    OutsideKeyboard outside{keyboard, ports};
    const std::string keys = "Keys:Keys MIDI 1 24:0";
};

// Note-ons on any channel sound at the pitch and velocity played, light the strip key and the
// keys that sound the pitch, and reach the strike observer (recording, practice) as the strip's
// notes do; note-offs (either form) stop them; everything else is left alone.
TEST_F(OutsideKeyboardTest, NotesTakeTheStripsPathWithTheirOwnVelocity) {
    StrikeLog log;
    keyboard.setStrikeObserver(&log);
    EXPECT_EQ(outside.portNames(), ports.names);
    ASSERT_TRUE(outside.choose(keys));
    EXPECT_EQ(outside.chosen(), keys);

    ports.send(keys, {0x93, kNoteA, 100}); // channel 4
    EXPECT_EQ(takeSent(), std::vector{noteOnMessage(kNoteA, 100)});
    EXPECT_TRUE(keyboard.lights().isStripKeyLit(kNoteA));
    EXPECT_TRUE(labelLit(kVkA));
    ASSERT_EQ(log.strikes.size(), 1u);
    EXPECT_EQ(log.strikes[0].source, LiveStrike::Source::StripNote);
    EXPECT_EQ(log.strikes[0].value, kNoteA);

    ports.send(keys, {0xB0, 64, 127});      // a pedal: ignored
    ports.send(keys, {0x90, 61, 0});        // note-on at 0 of a note not held: nothing
    ports.send(keys, {0xF8});               // clock: ignored
    EXPECT_TRUE(takeSent().empty());
    ports.send(keys, {0x93, kNoteA, 0});    // note-on at velocity 0 is a note-off
    EXPECT_EQ(takeSent(), std::vector{noteOffMessage(kNoteA, 0)});
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(kNoteA));
    EXPECT_FALSE(labelLit(kVkA));

    ports.send(keys, {0x90, 108, 30});
    ports.send(keys, {0x90, 108, 90}); // struck again while held
    ports.send(keys, {0x80, 108, 40});
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(108, 30), noteOffMessage(108, 90),
                                       noteOnMessage(108, 90), noteOffMessage(108, 40)}));
    EXPECT_EQ(log.strikes.size(), 3u);
    keyboard.setStrikeObserver(nullptr);
}

// The transposition in force decides which keys of the picture light for a pitch.
TEST_F(OutsideKeyboardTest, LightsTheKeysThatSoundThePitchWithTheTransposition) {
    ASSERT_TRUE(outside.choose(keys));
    keyboard.setTranspositionPosition(6); // two semitones up
    keyboard.applyTransposition();
    ports.send(keys, {0x90, kNoteA + 2, 80});
    EXPECT_TRUE(labelLit(kVkA));
    ports.send(keys, {0x80, kNoteA + 2, 0});
    EXPECT_FALSE(labelLit(kVkA));
}

// Another input, or none, stops what the old one holds and listens no more; a port that is gone
// leaves none chosen and nothing changed.
TEST_F(OutsideKeyboardTest, ChangingTheInputStopsItsHeldNotes) {
    ASSERT_TRUE(outside.choose(keys));
    ports.send(keys, {0x90, 60, 80});
    takeSent();
    ASSERT_TRUE(outside.choose("Pads:Pads 28:0"));
    EXPECT_EQ(takeSent(), std::vector{noteOffMessage(60, 64)});
    EXPECT_EQ(ports.closed, 1);
    ports.send(keys, {0x90, 62, 80});
    EXPECT_TRUE(takeSent().empty());

    EXPECT_FALSE(outside.choose("Gone:Gone 30:0"));
    EXPECT_EQ(outside.chosen(), "");
    EXPECT_TRUE(outside.choose({}));
    EXPECT_TRUE(ports.open_.empty());
}

} // namespace
} // namespace tastoria::test
