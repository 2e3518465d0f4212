/*
 * Feeds the computer keyboard to LiveKeyboard through an application-wide event filter while
 * keeping keystrokes meant for text fields away from it. attach installs the filter, detach
 * removes it, and the destructor detaches. The focusChanged connection lasts as long as the object
 * but acts only while attached. m_typedKeys, filled by eventFilter, carries the memory of keys
 * pressed inside a field across a change of focus.
 */
#include "ui/keyboard/keyboard_input.h"

#include "keyboard/live_keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tastoria {

KeyboardInput::KeyboardInput(LiveKeyboard& keyboard) : m_keyboard(keyboard) {
    connect(qApp, &QApplication::focusChanged, this, &KeyboardInput::focusChanged);
}

KeyboardInput::~KeyboardInput() {
    detach();
}

void KeyboardInput::attach() {
    // Detaching first keeps the filter from ever being installed twice.
    detach();
    QCoreApplication::instance()->installEventFilter(this);
    m_attached = true;
}

void KeyboardInput::detach() {
    if (!m_attached) {
        return;
    }
    // The application may already be gone when the destructor runs.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    m_attached = false;
}

bool KeyboardInput::isTextField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !box->isReadOnly() && box->objectName() != QStringLiteral("曲谱编辑框");
    }
    if (const auto* box = qobject_cast<const QTextEdit*>(widget)) {
        return !box->isReadOnly();
    }
    // An editable combo box keeps the focus itself and hands the keys to its line.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    // A spin box counts as a field even when it is read-only.
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The held keys would go on sounding, and their releases would reach the field.
void KeyboardInput::focusChanged(QWidget* before, QWidget* now) {
    // Only entering a field from outside one releases keys; moving from one field to another
    // releases nothing.
    if (m_attached && isTextField(now) && !isTextField(before)) {
        m_keyboard.releaseOnDeactivation();
    }
}

bool KeyboardInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const quint32 scanCode = key->nativeScanCode();
        if (isTextField(QApplication::focusWidget())) {
            if (type == QEvent::KeyPress) {
                m_typedKeys.insert(scanCode);
            } else if (!key->isAutoRepeat()) {
                m_typedKeys.remove(scanCode);
            }
            return false;
        }
        if (type == QEvent::KeyPress) {
            m_typedKeys.remove(scanCode); // pressed anew here: its release is heard
        } else if (!key->isAutoRepeat() && m_typedKeys.remove(scanCode)) {
            return false;
        }
        m_keyboard.handleKeyEvent(scanCode, type == QEvent::KeyPress, key->isAutoRepeat(),
                                  key->modifiers().testFlag(Qt::AltModifier));
    }
    return false;
}

} // namespace tastoria
