#pragma once

#include <QObject>

namespace tastoria {

class LiveKeyboard;

// The computer keyboard as the live keyboard hears it: an application event filter that hands
// every key press and release to LiveKeyboard::handleKeyEvent with the event's native scan code,
// so left and right Shift and Ctrl stay apart and auto-repeat is told from a fresh press.
//
// Keystrokes are observed, never consumed: the filter always lets the event go on, so typing
// still reaches the focused control and Tab still moves the focus. Each key event the platform
// delivers enters the application once, at its window (a QWindow), and goes on from there to
// the focused widget and, when ignored, to its parents; the filter handles it at that entry
// only, so no keystroke is handled twice.
//
// attach() while attached first detaches, so the filter is never installed twice. GUI thread.
class KeyboardInput : public QObject {
    Q_OBJECT

public:
    explicit KeyboardInput(LiveKeyboard& keyboard);
    ~KeyboardInput() override;

    void attach();
    void detach();
    bool isAttached() const { return m_attached; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LiveKeyboard& m_keyboard;
    bool m_attached = false;
};

} // namespace tastoria
