/*
 * Tests the performance controls of LiveKeyboard as PerformanceState reports them. A pedal halves
 * or doubles the base velocity and restores the velocity saved at its press. Ctrl steps the
 * transposition slider, F11 and F12 shift by an octave, and F9 toggles auto-sustain. The velocity
 * slider, instrument selection and Esc are covered too; Esc stops auto-play and returns the key
 * map to its remembered definition. The pedal table builds a fresh LiveKeyboard per case so pedal
 * state does not carry from one case to the next.
 */
#include "keyboard_fixture.h"
#include "text/gbk.h"

namespace tastoria::test {
namespace {

class PerformanceControlsTest : public KeyboardFixture {
protected:
    // Returns a snapshot, so each check reads state as it is after the last call.
    PerformanceState state() const { return keyboard.performanceState(); }
};

TEST_F(PerformanceControlsTest, PedalsFrom203And76) {
    const std::string none = gbk("无操作");
    const std::string left = gbk("左踏板");
    const std::string right = gbk("右踏板");
    struct Step {
        bool press;
        std::uint32_t keycode;
        int velocity;
        std::string caption;
    };
    // The left pedal halves with integer division, so 203 gives 101; the right pedal doubles, and
    // a release restores the saved velocity. In the last case 76 doubles to 152 and returns to 76.
    struct Case {
        int velocityPosition;
        std::vector<Step> steps;
    } cases[] = {
        {8, {{true, xkey::kLeftShift, 101, left}, {false, xkey::kLeftShift, 203, none}}},
        // The odd 203 halved is not recognised as half of it: left's release keeps 101.
        {8,
         {{true, xkey::kLeftShift, 101, left},
          {true, xkey::kRightShift, 202, right},
          {false, xkey::kRightShift, 101, none},
          {false, xkey::kLeftShift, 101, none}}},
        // The even 76 halved is recognised: restored to 76, then doubled.
        {3, {{true, xkey::kLeftShift, 38, left}, {true, xkey::kRightShift, 152, right}}},
        {3, {{true, xkey::kRightShift, 152, right}, {false, xkey::kRightShift, 76, none}}},
    };
    for (const Case& c : cases) {
        LiveKeyboard fresh{midi, keyMap, quitting};
        fresh.setVelocityPosition(c.velocityPosition);
        for (const Step& s : c.steps) {
            ASSERT_TRUE(fresh.handleKeyEvent(s.keycode, s.press, false));
            EXPECT_EQ(fresh.performanceState().baseVelocity, s.velocity);
            EXPECT_EQ(fresh.performanceState().pedalCaption, s.caption);
        }
    }
}

// Repeats of a held Shift do not halve again, so 38 stays until the release brings 76 back.
TEST_F(PerformanceControlsTest, ShiftRepeatsAndPedalTogglesFromScores) {
    keyboard.setVelocityPosition(3);
    press(xkey::kLeftShift);
    repeat(xkey::kLeftShift);
    repeat(xkey::kLeftShift);
    EXPECT_EQ(state().baseVelocity, 38);
    release(xkey::kLeftShift);
    EXPECT_EQ(state().baseVelocity, 76);

    keyboard.toggleRightPedal();
    EXPECT_EQ(state().baseVelocity, 152);
    // From 152 the right pedal lifts back to 76 first, then the left halves that to 38 and saves
    // 76.
    keyboard.toggleLeftPedal(); // lifts the right pedal first
    EXPECT_EQ(state().baseVelocity, 38);
    EXPECT_EQ(state().savedVelocity, 76);
    keyboard.toggleLeftPedal();
    EXPECT_EQ(state().baseVelocity, 76);
    EXPECT_EQ(state().pedalCaption, gbk("无操作"));
}

// The slider runs from 1 to 12 and position 4 is no shift, so transposition is position - 4. A
// step past either end leaves the position where it is. The caption names the note C moved by the
// transposition, e.g. +1 gives C#.
TEST_F(PerformanceControlsTest, CtrlStepsTheTranspositionWithinTheSlider) {
    struct Case {
        int start;
        std::uint32_t keycode;
        int position;
        int transposition;
        std::string noteName;
    } cases[] = {
        {4, xkey::kRightCtrl, 5, 1, "C#"},
        {4, xkey::kLeftCtrl, 3, -1, "B"},
        {12, xkey::kRightCtrl, 12, 8, "G#"},
        {1, xkey::kLeftCtrl, 1, -3, "A"},
    };
    for (const Case& c : cases) {
        keyboard.setTranspositionPosition(c.start);
        tap(c.keycode);
        EXPECT_EQ(state().transpositionPosition, c.position) << c.start;
        EXPECT_EQ(state().transposition, c.transposition) << c.start;
        EXPECT_EQ(state().noteNameCaption, c.noteName) << c.start;
    }
    // A synthesised Ctrl keystroke is announced and then ignored once.
    keyboard.setTranspositionPosition(4);
    // The suppression covers only the next Ctrl tap; the one after it steps normally.
    keyboard.setSuppressNextCtrl();
    tap(xkey::kRightCtrl);
    EXPECT_EQ(state().transpositionPosition, 4);
    tap(xkey::kRightCtrl);
    EXPECT_EQ(state().transpositionPosition, 5);
}

// F11 saves the current transposition and shifts up 12. F12 first goes back to that saved value
// and then shifts down 12, and a second F12 returns to 0.
TEST_F(PerformanceControlsTest, OctaveShiftsAndTheSlider) {
    tap(xkey::kF11);
    EXPECT_EQ(state().transposition, 12);
    EXPECT_EQ(state().octaveCaption, gbk("加8度"));
    tap(xkey::kF12); // back to the saved value, then down an octave
    EXPECT_EQ(state().transposition, -12);
    EXPECT_EQ(state().octaveCaption, gbk("减8度"));
    tap(xkey::kF12);
    EXPECT_EQ(state().transposition, 0);
    EXPECT_EQ(state().octaveCaption, gbk("无操作"));

    tap(xkey::kF11);
    // Moving the slider gives its own value of 2 while the octave caption stays up. The next F11
    // then restores the 0 saved at the first F11, not 2.
    keyboard.setTranspositionPosition(6);
    EXPECT_EQ(state().transposition, 2);
    EXPECT_EQ(state().octaveCaption, gbk("加8度"));
    tap(xkey::kF11);
    EXPECT_EQ(state().transposition, 0); // the value before the first F11
}

// Each F9 repeat toggles sustain again; the release changes nothing, so four toggles end off. F11
// sets octaveState 1 on its press, and only its first repeat acts, bringing it back to 0.
TEST_F(PerformanceControlsTest, HeldF9TogglesOnEveryRepeatAndHeldF11OnItsFirstRepeatOnly) {
    press(xkey::kF9);
    std::vector<bool> sustain{state().autoSustain};
    for (int i = 0; i < 3; ++i) {
        repeat(xkey::kF9);
        sustain.push_back(state().autoSustain);
    }
    release(xkey::kF9);
    EXPECT_EQ(sustain, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(state().sustainCaption, gbk("关闭"));

    press(xkey::kF11);
    std::vector<int> octave{state().octaveState};
    for (int i = 0; i < 3; ++i) {
        repeat(xkey::kF11);
        octave.push_back(state().octaveState);
    }
    EXPECT_EQ(octave, (std::vector<int>{1, 0, 0, 0}));

    press(xkey::kF12);
    repeat(xkey::kF12);
    repeat(xkey::kF12);
    EXPECT_EQ(state().octaveState, 2);
}

TEST_F(PerformanceControlsTest, AutoSustainCaptionFollowsItsCheckMark) {
    EXPECT_FALSE(state().autoSustain);
    EXPECT_EQ(state().sustainCaption, gbk("关闭"));
    keyboard.toggleAutoSustain();
    EXPECT_TRUE(state().autoSustain);
    EXPECT_EQ(state().sustainCaption, gbk("开启"));
}

// Positions 1 to 10 give about 25.4 velocity per step, truncated as in the table. The caption is
// the position times ten.
TEST_F(PerformanceControlsTest, VelocitySliderAndInstrument) {
    const int velocities[] = {25, 50, 76, 101, 127, 152, 177, 203, 228, 254};
    for (int position = 1; position <= 10; ++position) {
        keyboard.setVelocityPosition(position);
        EXPECT_EQ(state().baseVelocity, velocities[position - 1]);
        EXPECT_EQ(state().velocityCaption, std::to_string(position * 10));
    }
    // Neither 0 nor 11 moves the slider off 10.
    keyboard.setVelocityPosition(0);
    keyboard.setVelocityPosition(11);
    EXPECT_EQ(state().velocityPosition, 10);
    EXPECT_EQ(state().baseVelocity, 254);

    // The slider sets the velocity directly and leaves the pedal's saved velocity alone.
    tap(xkey::kLeftShift);
    keyboard.setVelocityPosition(3);
    EXPECT_EQ(state().savedVelocity, 254);

    takeSent();
    // Only 0 to 127 is accepted, and a refused value leaves 19 selected. Each apply therefore
    // sends the same pair: 0xB0 with zero data, then program change 0xC0 carrying 19 (0x13) in its
    // data byte.
    EXPECT_TRUE(keyboard.setInstrumentSelection(19));
    keyboard.applyInstrumentSelection();
    EXPECT_FALSE(keyboard.setInstrumentSelection(128));
    EXPECT_FALSE(keyboard.setInstrumentSelection(-1));
    keyboard.applyInstrumentSelection();
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{0xB0, 0x13C0, 0xB0, 0x13C0}));
}

// The map is built from three sources in turn: a remembered file binding A to 50, a score file
// binding A to 40 and S to 41, and a score definition marking the source as a score.
TEST_F(PerformanceControlsTest, EscReturnsToTheSoftwareDefinitionAndStopsAutoPlay) {
    std::string remembered = dir.file("remembered.vmi");
    writeFile(remembered, "[jid]\r\n65=50\r\n");
    keyMap.rememberDefinitionFile(remembered);
    std::string score = dir.file("score.vmi");
    writeFile(score, "[jid]\r\n65=40\r\n83=41\r\n");
    keyMap.applyDefinitionFile(score);
    keyMap.setScoreDefinition("/scores/a.vkb");

    int stops = 0;
    bool scoreSourceAtStop = true;
    std::optional<int> noteAtStop;
    // The callback records what it sees when called and calls back into the keyboard, which must
    // not block.
    keyboard.setStopAutoPlay([&] {
        ++stops;
        scoreSourceAtStop = keyMap.definitionSource().isScoreDefinition();
        noteAtStop = keyMap.findEntry(65)->note;
        keyboard.releaseHeldNotes(); // the stop may call back into the keyboard
    });
    tap(xkey::kEscape);
    EXPECT_EQ(stops, 1);
    // Called between the two steps: the source is already software, the map not yet reapplied.
    EXPECT_FALSE(scoreSourceAtStop);
    EXPECT_EQ(noteAtStop, 40);
    EXPECT_EQ(keyMap.definitionSource().caption, gbk("软件定义"));
    EXPECT_EQ(keyMap.findEntry(65)->note, 50);
    EXPECT_EQ(keyMap.findEntry(83)->note, 41); // not in the remembered file: the score's stays

    repeat(xkey::kEscape); // other keys than F11 forget the last word: repeats act again
    EXPECT_EQ(stops, 2);
}

} // namespace
} // namespace tastoria::test
