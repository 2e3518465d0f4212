/*
 * Forwards the left mouse button on the keyboard picture and the piano strip to
 * LiveKeyboard::updatePointer. A press or a drag onto another key reports the button as down, and
 * a release reports it as up. Each report carries the target under the cursor, built from the
 * picture's label name or the strip's note. A double-click needs no connection here, because the
 * picture also reports its second press through pressed.
 */
#include "ui/keyboard/mouse_input.h"

#include "keyboard/default_key_map.h"
#include "keyboard/live_keyboard.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

namespace tastoria {
namespace {

// 0 is the strip's value for no key under the cursor, so it maps to nothing.
PointerTarget stripTarget(int note) {
    return note != 0 ? PointerTarget::stripKey(note) : PointerTarget::nothing();
}

} // namespace

MouseInput::MouseInput(KeyboardPicture& picture, PianoStripView& strip, LiveKeyboard& keyboard)
    : m_keyboard(keyboard) {
    connect(&picture, &KeyboardPicture::pressed, this,
            [this](const QString& key) { m_keyboard.updatePointer(true, pictureTarget(key)); });
    connect(&picture, &KeyboardPicture::draggedOver, this,
            [this](const QString& key) { m_keyboard.updatePointer(true, pictureTarget(key)); });
    connect(&picture, &KeyboardPicture::released, this,
            [this](const QString& key) { m_keyboard.updatePointer(false, pictureTarget(key)); });
    connect(&strip, &PianoStripView::pressed, this,
            [this](int note) { m_keyboard.updatePointer(true, stripTarget(note)); });
    connect(&strip, &PianoStripView::draggedOver, this,
            [this](int note) { m_keyboard.updatePointer(true, stripTarget(note)); });
    connect(&strip, &PianoStripView::released, this,
            [this](int note) { m_keyboard.updatePointer(false, stripTarget(note)); });
}

PointerTarget MouseInput::pictureTarget(const QString& name) {
    static const QString keyPrefix = QStringLiteral("按键");
    // Enter's lower label has no "按键" prefix and is tested first. It maps to the same vk as
    // Enter's upper label, so the two act as one key.
    if (name == QStringLiteral("标签68")) {
        return PointerTarget::keyLabel(kVkEnter);
    }
    if (name.startsWith(keyPrefix)) {
        bool ok = false;
        // The digits after the prefix are the vk: "按键65" gives 65. A bare "按键", or a suffix that
        // is not a number, fails toInt and falls through to nothing.
        const int vk = name.mid(keyPrefix.size()).toInt(&ok);
        if (ok) {
            return PointerTarget::keyLabel(vk);
        }
    }
    return PointerTarget::nothing();
}

} // namespace tastoria
