#pragma once

#include "keyboard/keyboard_observer.h"

#include <QObject>
#include <atomic>

namespace tastoria {

class KeyMap;
class LiveKeyboard;
class MainWindow;

// Draws the live keyboard's state on the main window: lit key labels (Enter's two labels
// included) and lit piano-strip keys; the value labels "延音", "八度", "踏板", "标签6" (note name
// of the transposition) and "标签8" (velocity); the sliders "移调" and "音量"; the selection of
// "乐器列表"; the check marks of "双音效果", "自动延音" and "自动演奏实时显示"; the key-map
// source in "定义".
//
// As the keyboard's and the key map's observer it is told of changes on any thread. It never
// touches a widget there: it posts one repaint to the GUI thread, and however many changes come
// before that repaint runs, they are drawn together by it. Widgets set here do not report the
// change back to the engine (their signals are blocked while they are set).
class KeyboardView : public QObject, public KeyboardObserver {
    Q_OBJECT

public:
    KeyboardView(MainWindow& window, LiveKeyboard& keyboard, KeyMap& keyMap);

    void lightsChanged() override;
    void stateChanged() override;

    // Draws everything at once (GUI thread).
    void refreshAll();

signals:
    // After each repaint, on the GUI thread.
    void refreshed();

private:
    void postRefresh();
    void refresh();
    void drawLights();
    void drawState();

    MainWindow& m_window;
    LiveKeyboard& m_keyboard;
    KeyMap& m_keyMap;
    std::atomic<bool> m_lightsChanged{false};
    std::atomic<bool> m_stateChanged{false};
    std::atomic<bool> m_refreshPosted{false};
};

} // namespace tastoria
