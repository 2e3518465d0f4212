/*
 * Lights the keyboard picture and the piano strip for practice. It turns a note into the picture
 * labels of the keys that play it, using the key the score names when the controls are at that
 * note's transposition and otherwise the keys the key map sounds for the pitch now. showChords
 * redraws the guides from scratch on every call, while flash marks one heard pitch. The key map
 * and live keyboard are only read, so what lights follows their current state.
 */
#include "ui/practice/practice_lights.h"

#include "keyboard/default_key_map.h"
#include "keyboard/key_map.h"
#include "keyboard/keys_sounding.h"
#include "keyboard/live_keyboard.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

namespace tastoria {

namespace {

// Each key gives its picture name, and Enter adds one more label.
void addLabelsOfKey(std::vector<QString>& names, int vk) {
    names.push_back(KeyboardPicture::keyName(vk));
    if (vk == kDefaultKeys[kEnterPosition].vk) {
        names.push_back(QStringLiteral("标签68"));
    }
}

} // namespace

PracticeLights::PracticeLights(KeyboardPicture& picture, PianoStripView& strip,
                               const KeyMap& keyMap, const LiveKeyboard& keyboard)
    : m_picture(picture), m_strip(strip), m_keyMap(keyMap), m_keyboard(keyboard) {}

std::vector<QString> PracticeLights::labelsSounding(int pitch) const {
    std::vector<QString> names;
    const int transposition = m_keyboard.performanceState().transposition;
    // Positions index the default key table and are turned into virtual keys through it.
    for (std::size_t position : keysSounding(pitch, m_keyMap.entries(), transposition)) {
        addLabelsOfKey(names, kDefaultKeys[position].vk);
    }
    return names;
}


std::vector<QString> PracticeLights::labelsFor(const ExpectedNote& note) const {
    // 0 means the score names no key; a named key is trusted only while the controls are at the
    // transposition the note was written for.
    if (note.virtualKey != 0 &&
        note.transposition == m_keyboard.performanceState().transposition) {
        std::vector<QString> names;
        addLabelsOfKey(names, note.virtualKey);
        return names;
    }
    return labelsSounding(note.pitch);
}

void PracticeLights::showChords(const std::vector<ExpectedNote>& next,
                                const std::vector<ExpectedNote>& afterNext) {
    clear();
    // The after-next chord is painted first so a key in both chords ends up in the next colour.
    for (const auto& [notes, guide] : {std::pair{&afterNext, KeyGuide::AfterNext},
                                       std::pair{&next, KeyGuide::Next}}) {
        for (const ExpectedNote& note : *notes) {
            m_strip.setGuide(note.pitch, guide);
            for (const QString& name : labelsFor(note)) {
                m_picture.setGuide(name, guide);
            }
        }
    }
}

// Uses the keys that sound the pitch, since a struck note carries no key of the score.
void PracticeLights::flash(int pitch, bool right) {
    const KeyFlash flash = right ? KeyFlash::Right : KeyFlash::Wrong;
    m_strip.flash(pitch, flash);
    for (const QString& name : labelsSounding(pitch)) {
        m_picture.flash(name, flash);
    }
}

// Only the guides are cleared; flashes are left to the views.
void PracticeLights::clear() {
    m_picture.clearGuides();
    m_strip.clearGuides();
}

} // namespace tastoria
