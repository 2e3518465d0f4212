#pragma once

#include "score/practice_score.h"

#include <QString>
#include <vector>

namespace tastoria {

class KeyMap;
class KeyboardPicture;
class LiveKeyboard;
class PianoStripView;

// Practice's lights on the keyboard picture and the piano strip: the keys of the chord to play
// next in the guide colour, those of the chord after it in the fainter one, and the flash of a
// right or a wrong strike. A note lights its strip key and the label of the key the score names
// for it (Enter both its labels). PracticeControls moves the controls to the transposition the
// score's words gave the chord; where that cannot be (out of the controls' reach) or the key is
// not known, the labels of the keys that sound its pitch now light instead, so that what lights
// is what plays the note. GUI thread.
class PracticeLights {
public:
    PracticeLights(KeyboardPicture& picture, PianoStripView& strip, const KeyMap& keyMap,
                   const LiveKeyboard& keyboard);

    // Replaces the guides; a key of both chords shows as next.
    void showChords(const std::vector<ExpectedNote>& next,
                    const std::vector<ExpectedNote>& afterNext);
    void flash(int pitch, bool right);
    void clear();

    // The picture's labels that sound pitch now ("按键" + vk; Enter also "标签68").
    std::vector<QString> labelsSounding(int pitch) const;
    // The labels to light for a note of the score.
    std::vector<QString> labelsFor(const ExpectedNote& note) const;

private:
    KeyboardPicture& m_picture;
    PianoStripView& m_strip;
    const KeyMap& m_keyMap;
    const LiveKeyboard& m_keyboard;
};

} // namespace tastoria
