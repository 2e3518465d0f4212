#pragma once

#include <QObject>

namespace tastoria {

class KeyboardPicture;
class LiveKeyboard;
class PianoStripView;
struct PointerTarget;

// The left mouse button on the keyboard picture and the piano strip, as the live keyboard hears
// it: every press, move onto another key and release becomes LiveKeyboard::updatePointer with the
// button state and the key under the cursor (a key label by its virtual-key code, Enter's two
// labels alike; a strip key by its note; nothing elsewhere). A double-click on a key label is
// left to the key-map editor. GUI thread.
class MouseInput : public QObject {
    Q_OBJECT

public:
    MouseInput(KeyboardPicture& picture, PianoStripView& strip, LiveKeyboard& keyboard);

    // The pointer target of a keyboard-picture label by its design name: "按键" + vk is that key,
    // "标签68" is Enter's lower label, anything else (decoration, background) is nothing.
    static PointerTarget pictureTarget(const QString& name);

private:
    LiveKeyboard& m_keyboard;
};

} // namespace tastoria
