#pragma once

#include <QObject>

class QMenu;

namespace tastoria {

struct AppState;
class MainWindow;

// The choice of the outside MIDI keyboard, beside the output device: the menu of the button
// "音频输出" ends with a section "MIDI 输入" listing "无" and every input port of the sequencer,
// the chosen one checked. A choice is remembered in User.ini and chosen again at the next start;
// a port that cannot be opened gets a notice and none is chosen. GUI thread.
class MidiInputChoice : public QObject {
    Q_OBJECT

public:
    MidiInputChoice(MainWindow& window, AppState& state);

    // First activation: listens to the input remembered in User.ini, quietly skipping one that is
    // gone.
    void setUp();

    // Listens to this port (full name), or to none for an empty name; remembers the choice.
    // False when the port cannot be opened.
    bool choose(const QString& fullName);

signals:
    void openFailed(const QString& fullName);

private:
    void appendInputs();

    AppState& m_state;
    QMenu* m_menu = nullptr;
};

} // namespace tastoria
