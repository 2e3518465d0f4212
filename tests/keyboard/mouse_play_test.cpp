#include "keyboard/piano_strip.h"
#include "keyboard_fixture.h"

namespace tastoria::test {
namespace {

constexpr int kVkA = 65;
constexpr int kVkS = 83;
constexpr int kVkEnter = 13;
constexpr int kVkF6 = 117;
constexpr int kNoteA = 36;

class MousePlayTest : public KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        keyboard.setVelocityPosition(3); // base velocity 76
    }

    void down(PointerTarget target) { keyboard.updatePointer(true, target); }
    void up(PointerTarget target = PointerTarget::nothing()) {
        keyboard.updatePointer(false, target);
    }
    // The strip key under a point of the strip's canvas.
    static PointerTarget stripAt(int x, int y) {
        std::optional<int> note = PianoStrip::noteAt(x, y);
        return note ? PointerTarget::stripKey(*note) : PointerTarget::nothing();
    }
};

TEST_F(MousePlayTest, PressedLabelSoundsUntilReleaseWhereverTheCursorGoes) {
    down(PointerTarget::keyLabel(kVkA));
    EXPECT_TRUE(labelLit(kVkA));
    down(PointerTarget::keyLabel(kVkS));
    down(PointerTarget::nothing());
    EXPECT_FALSE(labelLit(kVkS));
    EXPECT_EQ(takeSent(), std::vector{noteOnMessage(kNoteA, 76)});
    up(PointerTarget::keyLabel(kVkS));
    EXPECT_EQ(takeSent(), std::vector{noteOffMessage(kNoteA, 76)});
    EXPECT_FALSE(labelLit(kVkA));

    // The keyboard finds the key idle and plays it normally; nothing else sends an off for it.
    tap(xkey::kA);
    up();
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteA, 76), noteOffMessage(kNoteA, 76)}));
}

TEST_F(MousePlayTest, EnterLightsBothLabels) {
    down(PointerTarget::keyLabel(kVkEnter));
    EXPECT_TRUE(labelLit(kVkEnter));
    EXPECT_TRUE(keyboard.lights().isEnterLowerLabelLit());
    up();
    EXPECT_FALSE(labelLit(kVkEnter));
    EXPECT_FALSE(keyboard.lights().isEnterLowerLabelLit());
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(88, 76), noteOffMessage(88, 76)}));
}

TEST_F(MousePlayTest, DecorationAndUnboundKeysSoundNothing) {
    down(PointerTarget::nothing()); // a decoration label such as "Esc"
    up();
    down(PointerTarget::keyLabel(kVkF6));
    down(PointerTarget::keyLabel(kVkA)); // F6 holds the press: A does not start
    up();
    EXPECT_TRUE(takeSent().empty());
    EXPECT_FALSE(labelLit(kVkA));

    // A press that began on no key starts the first key the cursor reaches.
    down(PointerTarget::nothing());
    down(PointerTarget::keyLabel(kVkA));
    up();
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteA, 76), noteOffMessage(kNoteA, 76)}));
}

TEST_F(MousePlayTest, DraggingAcrossTheStripPlaysEachKeyInTurn) {
    // From the middle of C4 (60) to E4 (64) along the white keys' lower half, pixel by pixel.
    int fromX = PianoStrip::keyOf(60)->rect.left + 6;
    int toX = PianoStrip::keyOf(64)->rect.left + 6;
    for (int x = fromX; x <= toX; ++x) {
        down(stripAt(x, 60));
        if (x == fromX) {
            EXPECT_TRUE(keyboard.lights().isStripKeyLit(60));
        }
    }
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(60));
    EXPECT_TRUE(keyboard.lights().isStripKeyLit(64));
    up(stripAt(toX, 60));
    EXPECT_EQ(takeSent(),
              (std::vector{noteOnMessage(60, 76), noteOffMessage(60, 76), noteOnMessage(62, 76),
                           noteOffMessage(62, 76), noteOnMessage(64, 76), noteOffMessage(64, 76)}));
    EXPECT_EQ(keyboard.mouseStripNote(), 0);
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(64));

    // Along the upper half the black keys between them sound too.
    for (int x = fromX; x <= toX; ++x) {
        down(stripAt(x, 10));
    }
    down(PointerTarget::nothing()); // leaving the strip stops the key
    EXPECT_EQ(keyboard.mouseStripNote(), 0);
    up();
    std::vector<int> started;
    for (std::uint32_t m : takeSent()) {
        if ((m & 0xF0) == 0x90) {
            started.push_back(static_cast<int>(m >> 8 & 0x7F));
        }
    }
    EXPECT_EQ(started, (std::vector{60, 61, 62, 63, 64}));
}

TEST_F(MousePlayTest, StripKeysIgnoreTranspositionDualToneAndSustain) {
    keyboard.setTranspositionPosition(8);
    keyboard.toggleOctaveUp();
    keyboard.toggleDualTone();
    keyboard.toggleAutoSustain();
    press(xkey::kLeftShift); // the pedal halves the base velocity: strip keys follow it
    down(PointerTarget::stripKey(60));
    up(PointerTarget::stripKey(60));
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(60, 38), noteOffMessage(60, 38)}));
}

TEST_F(MousePlayTest, DeactivationStopsWhatTheMouseHolds) {
    down(PointerTarget::keyLabel(kVkA));
    down(PointerTarget::stripKey(70));
    takeSent();
    keyboard.releaseOnDeactivation();
    EXPECT_EQ(takeSent(), (std::vector{noteOffMessage(kNoteA, 76), noteOffMessage(70, 76)}));
    EXPECT_FALSE(labelLit(kVkA));
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(70));
}

} // namespace
} // namespace tastoria::test
