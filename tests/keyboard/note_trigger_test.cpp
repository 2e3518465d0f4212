/*
 * Tests how LiveKeyboard turns key events and the auto-play calls into note-on and note-off
 * messages, label and strip lights, and NoteTriggerState. The calls covered are soundKey,
 * armPendingRelease and releaseHeldNotes. Each test drives the fixture's keyboard, or a fresh
 * LiveKeyboard built on the fixture's midi output and key map, and compares takeSent() with the
 * expected messages. Calling takeSent() first drops anything sent during setup. At velocity
 * position 3 a note sounds at 76; with dual tone a second note sounds 12 semitones up at 66. The
 * last two tests check observer callbacks and two threads sounding notes at once.
 */
#include "keyboard_fixture.h"
#include "text/gbk.h"

#include <thread>

namespace tastoria::test {
namespace {

// Virtual-key codes of the keys used; they look up entries in the key map and name the label
// pictures that light.
constexpr int kVkA = 65;
constexpr int kVkS = 83;
constexpr int kVkQ = 81;
constexpr int kVkW = 87;
constexpr int kVkEnter = 13;

// Notes of the default map.
constexpr int kNoteA = 36;
// Notes the fixture's map gives the keys above; the expected messages are built from them.
constexpr int kNoteS = 67;
constexpr int kNoteQ = 64;
constexpr int kNoteW = 74;
constexpr int kNoteEnter = 88;

// Every test starts at velocity position 3. loadMap swaps in a map made of a single [jid] section.
class NoteTriggerTest : public KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        keyboard.setVelocityPosition(3); // base velocity 76
    }

    // The lines are written after the header with CRLF endings, and the load is asserted, so a map
    // that fails to load ends the test.
    void loadMap(const std::string& jidLines) {
        std::string path = dir.file("map.vmi");
        writeFile(path, "[jid]\r\n" + jidLines);
        ASSERT_TRUE(keyMap.loadDefinitionFile(path).ok);
    }
};

// Auto-repeats of a held key never strike again, so exactly one note-on and one note-off are sent,
// both at 76. The release also clears lastKeyDown back to 0.
TEST_F(NoteTriggerTest, HeldKeySoundsOnceAndStopsOnRelease) {
    press(xkey::kA);
    repeat(xkey::kA);
    repeat(xkey::kA);
    EXPECT_TRUE(labelLit(kVkA));
    EXPECT_TRUE(keyboard.lights().isStripKeyLit(kNoteA));
    release(xkey::kA);
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteA, 76), noteOffMessage(kNoteA, 76)}));
    EXPECT_FALSE(labelLit(kVkA));
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(kNoteA));
    EXPECT_EQ(keyboard.noteTriggerState().lastKeyDown, 0);
}

// Releasing S clears lastKeyDown even though A is still down, so A's later repeat would pass that
// check.
TEST_F(NoteTriggerTest, SecondKeyAndTheLitLabelTest) {
    press(xkey::kA);
    press(xkey::kS);
    release(xkey::kS);
    EXPECT_EQ(keyboard.noteTriggerState().lastKeyDown, 0);
    // A is still held: its next auto-repeat passes the last-key test but its label is lit.
    repeat(xkey::kA);
    // No second note-on for A appears, so the repeat was stopped by A's lit label.
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteA, 76), noteOnMessage(kNoteS, 76),
                                       noteOffMessage(kNoteS, 76)}));
    EXPECT_TRUE(labelLit(kVkA));
}

// Enter has two label pictures, and both light and go dark together with the key.
TEST_F(NoteTriggerTest, EnterLightsBothLabels) {
    press(xkey::kEnter);
    EXPECT_TRUE(labelLit(kVkEnter));
    EXPECT_TRUE(keyboard.lights().isEnterLowerLabelLit());
    release(xkey::kEnter);
    EXPECT_FALSE(labelLit(kVkEnter));
    EXPECT_FALSE(keyboard.lights().isEnterLowerLabelLit());
    EXPECT_EQ(takeSent(),
              (std::vector{noteOnMessage(kNoteEnter, 76), noteOffMessage(kNoteEnter, 76)}));
}

// F6 has a map entry with no note and Escape has none at all; neither a tap nor soundKey sends
// anything or adds to heldNotes.
TEST_F(NoteTriggerTest, UnboundAndUnmappedKeysSoundNothing) {
    tap(xkey::kF6);
    tap(xkey::kEscape);
    keyboard.soundKey(117); // F6: in the map, unbound
    keyboard.soundKey(27);  // not in the map
    EXPECT_TRUE(takeSent().empty());
    EXPECT_TRUE(keyboard.noteTriggerState().heldNotes.empty());
}

// Transposition position 4 is no shift, 6 is +2 and 1 is -3. Dual tone adds the note 12 semitones
// up at 66, and sustain keeps back the note-offs. For example, position 1 with dual tone turns O's
// 60 into 57 plus 69.
TEST_F(NoteTriggerTest, DualToneTransposedAndSustained) {
    struct Case {
        bool dual;
        bool sustain;
        int transpositionPosition;
        std::vector<std::uint32_t> messages; // for a tap of O (bound to 60)
    } cases[] = {
        {true,
         false,
         4,
         {noteOnMessage(60, 76), noteOnMessage(72, 66), noteOffMessage(60, 76),
          noteOffMessage(72, 66)}},
        {false, false, 6, {noteOnMessage(62, 76), noteOffMessage(62, 76)}},
        {false, true, 4, {noteOnMessage(60, 76)}},
        {true, true, 1, {noteOnMessage(57, 76), noteOnMessage(69, 66)}},
    };
    for (const Case& c : cases) {
        // A new keyboard per case keeps the dual-tone and sustain toggles from carrying over. It
        // shares midi, so takeSent still sees its messages.
        LiveKeyboard fresh{midi, keyMap, quitting};
        fresh.setVelocityPosition(3);
        fresh.setTranspositionPosition(c.transpositionPosition);
        if (c.dual) {
            fresh.toggleDualTone();
        }
        if (c.sustain) {
            fresh.toggleAutoSustain();
        }
        // Drops anything the setters above sent, so only the tap is compared.
        takeSent();
        ASSERT_TRUE(fresh.handleKeyEvent(xkey::kO, true, false));
        ASSERT_TRUE(fresh.handleKeyEvent(xkey::kO, false, false));
        EXPECT_EQ(takeSent(), c.messages) << c.dual << c.sustain;
        // With sustain the note rings on, but the pictures go idle all the same.
        EXPECT_FALSE(fresh.lights().isLabelLit(keyMap.findEntry(79)->position));
        // This is the strip key of the pitch that sounded, e.g. 60 + 6 - 4 = 62 at position 6.
        EXPECT_FALSE(fresh.lights().isStripKeyLit(60 + c.transpositionPosition - 4));
    }
}

TEST_F(NoteTriggerTest, NotesWithoutAStripKeySoundButLightNothing) {
    // The map binds A to 110, S to 20 and Q to 10. Each key is then transposed into a pitch off
    // the strip.
    loadMap("65=110\r\n83=20\r\n81=10\r\n");
    keyboard.setTranspositionPosition(12); // +8
    press(xkey::kA);                       // 118: above the strip
    keyboard.setTranspositionPosition(1);
    keyboard.toggleOctaveDown(); // -15
    press(xkey::kS);             // 5: a slot without a key
    press(xkey::kQ);             // -5: below every slot
    // The device receives what the sum gives (MidiOut does not mask data bytes).
    const auto packed = [](int data2, int data1, int status) {
        // The packing puts status in the low byte, note above it and velocity above that. Because
        // the int sum is cast as is, a note of -5 becomes 76*65536 - 1280 + 0x90, matching the
        // unmasked sum sent.
        return static_cast<std::uint32_t>(data2 * 65536 + data1 * 256 + status);
    };
    EXPECT_EQ(takeSent(),
              (std::vector{packed(76, 118, 0x90), packed(76, 5, 0x90), packed(76, -5, 0x90)}));
    // The notes sent, the untransposed map notes, 0 and 113 must all leave every strip key dark.
    for (int note : {-5, 0, 5, 20, 113, 118}) {
        EXPECT_FALSE(keyboard.lights().isStripKeyLit(note)) << note;
    }
    EXPECT_TRUE(labelLit(kVkA));
    EXPECT_TRUE(labelLit(kVkS));
}

TEST_F(NoteTriggerTest, ArmedReleaseStopsARepeatedPitchBeforeItsNoteOn) {
    // One auto-play step after another: arm, then strike the keys of the step.
    const auto step = [](LiveKeyboard& target, const std::vector<int>& vks) {
        target.setNotesSinceRelease();
        target.armPendingRelease();
        for (int vk : vks) {
            target.soundKey(vk);
        }
    };
    // The expected lists show the arm at work. A pitch struck again in the new step gets its
    // note-off just before its note-on. A pitch left out of the step is stopped only after the
    // earlier strikes of that step: in the chord case, W's note-off follows Q's restrike.
    struct Case {
        const char* what;
        bool dual;
        std::vector<std::vector<int>> steps;
        std::vector<std::uint32_t> last; // the messages of the last step
        std::vector<int> held;
    } cases[] = {
        {"alone",
         false,
         {{kVkQ}, {kVkQ}},
         {noteOffMessage(kNoteQ, 76), noteOnMessage(kNoteQ, 76)},
         {kNoteQ}},
        // Other pitches still overlap the new note for one step.
        {"in a chord",
         false,
         {{kVkQ, kVkW}, {kVkQ, kVkA}},
         {noteOffMessage(kNoteQ, 76), noteOnMessage(kNoteQ, 76), noteOffMessage(kNoteW, 76),
          noteOnMessage(kNoteA, 76)},
         {kNoteQ, kNoteA}},
        {"with dual tone",
         true,
         {{kVkQ}, {kVkQ}},
         {noteOffMessage(kNoteQ, 76), noteOffMessage(kNoteQ + 12, 66), noteOnMessage(kNoteQ, 76),
          noteOnMessage(kNoteQ + 12, 66)},
         {kNoteQ}},
    };
    for (const Case& c : cases) {
        LiveKeyboard fresh{midi, keyMap, quitting};
        fresh.setVelocityPosition(3);
        if (c.dual) {
            fresh.toggleDualTone();
        }
        for (const std::vector<int>& vks : c.steps) {
            // Draining before each step leaves only the last step's messages to compare.
            takeSent();
            step(fresh, vks);
        }
        EXPECT_EQ(takeSent(), c.last) << c.what;
        NoteTriggerState state = fresh.noteTriggerState();
        EXPECT_EQ(state.heldNotes, c.held) << c.what;
        // The arm is used up by the step that follows it.
        EXPECT_FALSE(state.releaseArmed) << c.what;
    }

    // After a plain step Q sounds. The arm right after it fails, so the next strikes stack instead
    // of restriking.
    step(keyboard, {kVkQ});
    takeSent();
    keyboard.armPendingRelease(); // nothing interpreted since the release: not armed
    keyboard.soundKey(kVkW);
    keyboard.soundKey(kVkQ); // held from this step, no release armed: stacked
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteW, 76), noteOnMessage(kNoteQ, 76)}));
    // heldNotes keeps duplicates in striking order, so Q appears twice.
    EXPECT_EQ(keyboard.noteTriggerState().heldNotes, (std::vector{kNoteQ, kNoteW, kNoteQ}));
}

// releaseHeldNotes stops the main notes in held order, then the dual notes, each at its own
// velocity. It also clears notesSinceRelease.
TEST_F(NoteTriggerTest, ReleaseHeldNotesWithDualTone) {
    keyboard.toggleDualTone();
    keyboard.soundKey(kVkQ);
    keyboard.soundKey(kVkW);
    takeSent();
    keyboard.releaseHeldNotes();
    EXPECT_EQ(takeSent(),
              (std::vector{noteOffMessage(kNoteQ, 76), noteOffMessage(kNoteW, 76),
                           noteOffMessage(kNoteQ + 12, 66), noteOffMessage(kNoteW + 12, 66)}));
    NoteTriggerState state = keyboard.noteTriggerState();
    EXPECT_TRUE(state.heldNotes.empty());
    EXPECT_TRUE(state.heldDualNotes.empty());
    EXPECT_FALSE(state.notesSinceRelease);
}

// Pressing F9 turns sustain on; its release changes nothing. Under sustain a key's release sends
// no note-off. A tap of a pitch still ringing sends note-off then note-on, and heldNotes ends
// holding only the auto-played Q.
TEST_F(NoteTriggerTest, AutoSustainRestrikesRingingPitchesAndReleasesThemWhenSwitchedOff) {
    keyboard.toggleDualTone();
    press(xkey::kF9);
    release(xkey::kF9);
    tap(xkey::kA);
    tap(xkey::kA); // still ringing: struck afresh, not stacked
    press(xkey::kS);
    keyboard.soundKey(kVkQ); // auto-play under sustain
    keyboard.setNotesSinceRelease();
    keyboard.armPendingRelease();
    keyboard.soundKey(kVkQ);
    keyboard.releaseHeldNotes(); // does nothing while sustain is on
    EXPECT_EQ(takeSent(), (std::vector{noteOnMessage(kNoteA, 76), noteOnMessage(kNoteA + 12, 66),
                                       noteOffMessage(kNoteA, 76), noteOffMessage(kNoteA + 12, 66),
                                       noteOnMessage(kNoteA, 76), noteOnMessage(kNoteA + 12, 66),
                                       noteOnMessage(kNoteS, 76), noteOnMessage(kNoteS + 12, 66),
                                       noteOnMessage(kNoteQ, 76), noteOnMessage(kNoteQ + 12, 66),
                                       noteOffMessage(kNoteQ, 76), noteOffMessage(kNoteQ + 12, 66),
                                       noteOnMessage(kNoteQ, 76), noteOnMessage(kNoteQ + 12, 66)}));
    EXPECT_EQ(keyboard.noteTriggerState().heldNotes, std::vector{kNoteQ});

    // Turning sustain off stops each ringing pitch once, main notes before dual ones. S is skipped
    // because its key is still down, and it stops on its own release below.
    press(xkey::kF9); // off: one note-off per pitch kept ringing; S is still held down
    EXPECT_EQ(takeSent(),
              (std::vector{noteOffMessage(kNoteQ, 76), noteOffMessage(kNoteA, 76),
                           noteOffMessage(kNoteQ + 12, 66), noteOffMessage(kNoteA + 12, 66)}));
    NoteTriggerState state = keyboard.noteTriggerState();
    EXPECT_TRUE(state.heldNotes.empty());
    EXPECT_TRUE(state.heldDualNotes.empty());
    EXPECT_FALSE(state.notesSinceRelease);
    release(xkey::kF9);
    release(xkey::kS); // the held key stops as usual
    EXPECT_EQ(takeSent(),
              (std::vector{noteOffMessage(kNoteS, 76), noteOffMessage(kNoteS + 12, 66)}));

    // Toggling sustain on and off with nothing struck sends nothing.
    keyboard.toggleAutoSustain();
    keyboard.toggleAutoSustain(); // nothing rang: nothing to stop
    EXPECT_TRUE(takeSent().empty());
}

// soundKey lights labels only while live display is on.
TEST_F(NoteTriggerTest, LiveDisplayLightsUntilClearedAndBlocksTheKeyboard) {
    keyboard.soundKey(kVkA);
    EXPECT_FALSE(labelLit(kVkA)); // live display off: nothing lights
    keyboard.setLiveDisplay(true);
    keyboard.soundKey(kVkA);
    keyboard.soundKey(kVkEnter);
    EXPECT_TRUE(labelLit(kVkA));
    EXPECT_TRUE(keyboard.lights().isEnterLowerLabelLit());
    EXPECT_TRUE(keyboard.lights().isStripKeyLit(kNoteA));
    takeSent();

    press(xkey::kA); // lit by auto-play: the keyboard cannot sound it
    release(xkey::kA);
    // The press of a lit key sends no note-on, yet its release still sends A's note-off at 76.
    EXPECT_EQ(takeSent(), std::vector{noteOffMessage(kNoteA, 76)});

    // clearKeyHighlights darkens every picture auto-play lit: label, Enter's lower label and strip
    // key.
    keyboard.soundKey(kVkA);
    keyboard.clearKeyHighlights();
    EXPECT_FALSE(labelLit(kVkA));
    EXPECT_FALSE(keyboard.lights().isEnterLowerLabelLit());
    EXPECT_FALSE(keyboard.lights().isStripKeyLit(kNoteA));

    keyboard.setLiveDisplay(false);
    press(xkey::kA);
    keyboard.clearKeyHighlights(); // only while live display is on
    EXPECT_TRUE(labelLit(kVkA));
}

TEST_F(NoteTriggerTest, DeactivationReleasesKeysHeldOnTheKeyboard) {
    press(xkey::kLeftShift); // the left pedal: 76 halved
    press(xkey::kA);
    press(xkey::kEnter);
    press(xkey::kF6);
    repeat(xkey::kEnter);
    takeSent();
    // Deactivation releases the held keys in reverse order and then lifts the pedal. F6 is unbound
    // and its press added no note, so its release sends nothing.
    keyboard.releaseOnDeactivation();
    // Last pressed, first released: the notes stop at the velocity they started with, then the
    // pedal lifts.
    EXPECT_EQ(takeSent(),
              (std::vector{noteOffMessage(kNoteEnter, 38), noteOffMessage(kNoteA, 38)}));
    EXPECT_FALSE(labelLit(kVkA));
    EXPECT_FALSE(labelLit(kVkEnter));
    EXPECT_FALSE(keyboard.lights().isEnterLowerLabelLit());
    EXPECT_EQ(keyboard.noteTriggerState().lastKeyDown, 0);
    // Lifting the pedal restores the velocity saved at its press and resets the pedal caption.
    EXPECT_EQ(keyboard.performanceState().baseVelocity, 76);
    EXPECT_EQ(keyboard.performanceState().pedalCaption, gbk("无操作"));

    keyboard.releaseOnDeactivation(); // nothing is held any more
    EXPECT_TRUE(takeSent().empty());
    press(xkey::kA);           // back again: A sounds normally
    release(xkey::kLeftShift); // a release whose press was let go already changes nothing
    EXPECT_EQ(takeSent(), std::vector{noteOnMessage(kNoteA, 76)});
    EXPECT_EQ(keyboard.performanceState().baseVelocity, 76);
}

// Each callback counts and then reads the keyboard's state again. A callback made while the
// keyboard still holds its lock would therefore hang the test. The counters are atomic because the
// last test fires callbacks from a worker thread too.
class RecordingObserver : public KeyboardObserver {
public:
    explicit RecordingObserver(LiveKeyboard& keyboard) : m_keyboard(keyboard) {}
    void lightsChanged() override {
        ++lights;
        m_keyboard.performanceState(); // calling back in must not deadlock
    }
    void stateChanged() override {
        ++states;
        m_keyboard.noteTriggerState();
    }
    std::atomic<int> lights{0};
    std::atomic<int> states{0};

private:
    LiveKeyboard& m_keyboard;
};

// One lightsChanged per press that lit something, and a stateChanged for toggleDualTone.
// setObserver(nullptr) runs before the observer goes out of scope.
TEST_F(NoteTriggerTest, ObserverHearsOfLightsAndStateAfterTheLockIsReleased) {
    RecordingObserver observer(keyboard);
    keyboard.setObserver(&observer);
    press(xkey::kA);
    EXPECT_EQ(observer.lights, 1);
    press(xkey::kF6); // unbound: nothing lights
    EXPECT_EQ(observer.lights, 1);
    EXPECT_EQ(observer.states, 0);
    keyboard.toggleDualTone();
    EXPECT_EQ(observer.states, 1);
    keyboard.setObserver(nullptr);
}

// A worker thread strikes and releases Q while the main thread taps A, with an observer attached.
// Each pitch must end with as many note-offs as note-ons.
TEST_F(NoteTriggerTest, AutoPlayAndKeyboardOnTwoThreadsBalanceTheirNotes) {
    constexpr int kRounds = 2000;
    RecordingObserver observer(keyboard);
    keyboard.setObserver(&observer);
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            keyboard.soundKey(kVkQ);
            keyboard.releaseHeldNotes();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        tap(xkey::kA);
    }
    worker.join();
    keyboard.setObserver(nullptr);

    // A status of 0x90 counts as a note-on and anything else as a note-off. Masking the note byte
    // with 0x7F keeps the index inside the 128 slots.
    int ons[128] = {};
    int offs[128] = {};
    for (std::uint32_t m : takeSent()) {
        int note = static_cast<int>((m >> 8) & 0x7F);
        ((m & 0xF0) == 0x90 ? ons : offs)[note]++;
    }
    // Exactly kRounds of each means no strike was lost or stopped twice across the threads.
    EXPECT_EQ(ons[kNoteQ], kRounds);
    EXPECT_EQ(offs[kNoteQ], kRounds);
    EXPECT_EQ(ons[kNoteA], kRounds);
    EXPECT_EQ(offs[kNoteA], kRounds);
}

} // namespace
} // namespace tastoria::test
