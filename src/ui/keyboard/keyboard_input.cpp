#include "ui/keyboard/keyboard_input.h"

#include "keyboard/live_keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tastoria {

KeyboardInput::KeyboardInput(LiveKeyboard& keyboard) : m_keyboard(keyboard) {}

KeyboardInput::~KeyboardInput() {
    detach();
}

void KeyboardInput::attach() {
    detach();
    QCoreApplication::instance()->installEventFilter(this);
    m_attached = true;
}

void KeyboardInput::detach() {
    if (!m_attached) {
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    m_attached = false;
}

bool KeyboardInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        m_keyboard.handleKeyEvent(key->nativeScanCode(), type == QEvent::KeyPress,
                                  key->isAutoRepeat(), key->modifiers().testFlag(Qt::AltModifier));
    }
    return false;
}

} // namespace tastoria
