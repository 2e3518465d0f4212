#pragma once

namespace tastoria {

// What the window learns about the live keyboard: only that something it draws has changed, never
// which widget to touch. Notices come from whichever thread made the change (the GUI thread for
// keys and mouse, the auto-play worker for soundKey and score controls), after the engine has
// released its locks, so an implementation may call back into the engine. The Qt side posts a
// repaint to its GUI thread and reads the state there.
//
// Several changes may be reported by one notice, and a notice may come when nothing visible
// changed; a repaint must be idempotent.
class KeyboardObserver {
public:
    virtual ~KeyboardObserver() = default;

    // A key label (the 60 entries, Enter's lower label) or a piano-strip key went lit or idle.
    virtual void lightsChanged() = 0;

    // A caption, a slider position, a check mark, the instrument, the definition source or a
    // binding of the key map changed.
    virtual void stateChanged() = 0;
};

} // namespace tastoria
