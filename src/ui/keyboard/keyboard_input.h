#pragma once

#include <QObject>
#include <QSet>

class QWidget;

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
// Text fields are for typing: while one has the keyboard focus (isTextField), keys go to it only
// and the live keyboard hears none of them, neither notes nor Ctrl, Shift, F-keys or Esc; the
// score box is no such field, as typing into it plays. When a text field takes the focus, the
// keys still held are released as on deactivation, and a key pressed in a field is not heard
// when it is released after the focus has left.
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

    // An editable line of text (also a combo box's or spin box's, or a list's item editor) or an
    // editable text box other than a score box ("曲谱编辑框").
    static bool isTextField(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* before, QWidget* now);

    LiveKeyboard& m_keyboard;
    bool m_attached = false;
    // Native scan codes of the keys pressed while a text field had the focus and not yet released.
    QSet<quint32> m_typedKeys;
};

} // namespace tastoria
