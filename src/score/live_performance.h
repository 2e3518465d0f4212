#pragma once

namespace tastoria {

// What a played score does to the live performance: the keyboard engine's note operations,
// release flags and performance controls, and the live display of played keys. The keyboard
// engine implements it; the tests implement it with a recording fake.
//
// Thread safety: ScorePlayer calls these from its playback threads (two may run at once while
// an earlier playback finishes its tail) and from the GUI thread (togglePlay, the speed box, the
// live-display menu item), while the keyboard plays on the GUI thread. Every operation must be
// safe under such concurrent calls and must return without waiting for the GUI thread: the GUI
// thread may be blocked in togglePlay, waiting for the playback thread to end. Changes to widgets
// (key colours, labels, the slider, the instrument list, menu check marks) are posted to the GUI
// thread in the order they are made.
class LivePerformance {
public:
    virtual ~LivePerformance() = default;

    // Presses the key with this virtual-key code as auto-play does: sounds the note the key map
    // binds to it, releases the held notes after that note-on when a release is armed, holds the
    // new note, and lights the key when the live display is on. A key the map does not bind does
    // nothing at all.
    virtual void soundKey(int virtualKey) = 0;

    // Sends the note-offs of the held notes and clears both release flags; does nothing (keeps
    // notes and flags) while auto sustain is on.
    virtual void releaseHeldNotes() = 0;

    // Sets notesSinceRelease: the scan has interpreted a window since the last release.
    virtual void setNotesSinceRelease() = 0;

    // Sets releaseArmed when notesSinceRelease is set, so that the next soundKey releases the
    // notes held so far. Called at the start of every main step of a playback.
    virtual void armReleaseIfPending() = 0;

    virtual void toggleOctaveUp() = 0;
    virtual void toggleOctaveDown() = 0;
    virtual void toggleLeftPedal() = 0;
    virtual void toggleRightPedal() = 0;

    // Moves the transposition slider to position (1 … 12; 4 is no transposition) and applies it.
    virtual void transposeTo(int sliderPosition) = 0;

    // Selects the 0-based entry of the instrument list and applies the selection (a program
    // change). An index outside the list changes nothing, sends nothing and returns false.
    virtual bool selectInstrument(int index) = 0;

    // Returns every key of the on-screen keyboard and the piano strip to its idle colour.
    virtual void clearKeyHighlights() = 0;

    // The "自动演奏实时显示" option: whether played keys light up. setLiveDisplay also updates
    // the menu check mark.
    virtual bool liveDisplay() const = 0;
    virtual void setLiveDisplay(bool on) = 0;
};

} // namespace tastoria
