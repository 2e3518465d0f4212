/*
 * Turns change notices from the live keyboard and the key map into widget updates on the main
 * window. lightsChanged and stateChanged may be called on any thread: each only sets an atomic
 * dirty flag and posts at most one queued refresh to this object's thread. refresh then draws just
 * the parts whose flag was set, lights or state, and emits refreshed. refreshAll sets both flags
 * and draws at once, without posting.
 */
#include "ui/keyboard/keyboard_view.h"

#include "keyboard/default_key_map.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "keyboard/piano_strip.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace tastoria {
namespace {

// A label the window does not have is skipped. The text is assigned only when it differs from the
// shown caption.
void setCaption(const MainWindow& window, const char* name, const QString& caption) {
    if (auto* label = window.control<QLabel>(QString::fromUtf8(name))) {
        if (label->text() != caption) {
            label->setText(caption);
        }
    }
}

// Signals are blocked so that moving the slider to the engine's position does not emit
// valueChanged back to the engine.
void setSlider(const MainWindow& window, const char* name, int position) {
    if (auto* slider = window.control<QSlider>(QString::fromUtf8(name))) {
        const QSignalBlocker blocker(slider);
        slider->setValue(position);
    }
}

// The item is looked up in the "S&.程序" menu. A missing action is skipped.
void setProgramCheckMark(const MainWindow& window, const char* item, bool checked) {
    if (QAction* action =
            window.menus().action(QStringLiteral("S&.程序"), QString::fromUtf8(item))) {
        setCheckMark(action, checked);
    }
}

} // namespace

KeyboardView::KeyboardView(MainWindow& window, LiveKeyboard& keyboard, KeyMap& keyMap)
    : m_window(window), m_keyboard(keyboard), m_keyMap(keyMap) {}

void KeyboardView::lightsChanged() {
    m_lightsChanged.store(true);
    postRefresh();
}

void KeyboardView::stateChanged() {
    m_stateChanged.store(true);
    postRefresh();
}

void KeyboardView::refreshAll() {
    m_lightsChanged.store(true);
    m_stateChanged.store(true);
    refresh();
}

void KeyboardView::postRefresh() {
    // exchange returns the old value. Only the call that turns the flag from false to true posts a
    // refresh; later calls rely on the one already queued.
    if (!m_refreshPosted.exchange(true)) {
        QMetaObject::invokeMethod(this, &KeyboardView::refresh, Qt::QueuedConnection);
    }
}

// The posted flag is cleared before the state is read, so a change made while this runs posts
// another repaint instead of being lost.
void KeyboardView::refresh() {
    m_refreshPosted.store(false);
    // exchange tests and clears the flag in one step. A change flagged after this point is kept
    // for the next refresh.
    if (m_lightsChanged.exchange(false)) {
        drawLights();
    }
    if (m_stateChanged.exchange(false)) {
        drawState();
    }
    emit refreshed();
}

void KeyboardView::drawLights() {
    const KeyLights& lights = m_keyboard.lights();
    KeyboardPicture& picture = *m_window.keyboardPicture();
    // position indexes kDefaultKeys and the lights' label state in step. Each playable label is
    // addressed by its "按键" + vk name.
    for (std::size_t position = 0; position < kKeyMapSize; ++position) {
        picture.setLit(KeyboardPicture::keyName(kDefaultKeys[position].vk),
                       lights.isLabelLit(position));
    }
    // Enter's lower label is lit on its own flag, next to "按键13".
    picture.setLit(QStringLiteral("标签68"), lights.isEnterLowerLabelLit());
    PianoStripView& strip = *m_window.pianoStrip();
    // Every note from the lowest to the highest strip note, both ends included. The strip ignores
    // notes that have no key.
    for (int note = PianoStrip::kLowestNote; note <= PianoStrip::kHighestNote; ++note) {
        strip.setLit(note, lights.isStripKeyLit(note));
    }
}

void KeyboardView::drawState() {
    // One copy of the state is read, so every widget below is drawn from the same snapshot.
    const PerformanceState state = m_keyboard.performanceState();
    setCaption(m_window, "延音", engineText(state.sustainCaption));
    setCaption(m_window, "八度", engineText(state.octaveCaption));
    setCaption(m_window, "踏板", engineText(state.pedalCaption));
    setCaption(m_window, "标签6", fromGbk(state.noteNameCaption));
    setCaption(m_window, "标签8", fromGbk(state.velocityCaption));
    setCaption(m_window, "定义", engineText(m_keyMap.definitionSource().caption));
    setSlider(m_window, "移调", state.transpositionPosition);
    setSlider(m_window, "音量", state.velocityPosition);
    if (auto* instruments = m_window.control<QComboBox>(QStringLiteral("乐器列表"))) {
        // An index past the last item leaves the current selection as it is.
        if (state.instrument < instruments->count()) {
            const QSignalBlocker blocker(instruments);
            instruments->setCurrentIndex(state.instrument);
        }
    }
    setProgramCheckMark(m_window, "双音效果", state.dualTone);
    setProgramCheckMark(m_window, "自动延音", state.autoSustain);
    setProgramCheckMark(m_window, "自动演奏实时显示", state.liveDisplay);
}

} // namespace tastoria
