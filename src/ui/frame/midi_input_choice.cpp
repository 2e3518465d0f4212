/*
 * Joins the outside keyboard in AppState to the output button's menu and to User.ini. setUp
 * reopens the remembered port, choose opens a port and stores the outcome, and appendInputs adds
 * the input section each time the menu is about to show.
 */
#include "ui/frame/midi_input_choice.h"

#include "app/app_state.h"
#include "app/device_setting.h"
#include "ui/frame/main_window.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

namespace tastoria {

MidiInputChoice::MidiInputChoice(MainWindow& window, AppState& state) : m_state(state) {
    // Without this button or its menu, m_menu stays null and no section is ever appended.
    if (auto* button = window.control<QToolButton>(QStringLiteral("音频输出"))) {
        m_menu = button->menu();
    }
    if (m_menu != nullptr) {
        // Connected after the sound controls fill the menu, so this section comes last.
        connect(m_menu, &QMenu::aboutToShow, this, &MidiInputChoice::appendInputs);
    }
}

void MidiInputChoice::setUp() {
    const std::string remembered = savedMidiInput(m_state.userIni);
    if (!remembered.empty()) {
        m_state.outsideKeyboard.choose(remembered);
    }
}

bool MidiInputChoice::choose(const QString& fullName) {
    const std::string name = fullName.toStdString();
    const bool opened = m_state.outsideKeyboard.choose(name);
    // A failed open stores an empty name, so the next start chooses none instead of trying that
    // port again.
    saveMidiInput(m_state.userIni, opened ? name : std::string());
    if (!opened) {
        emit openFailed(fullName);
    }
    return opened;
}

void MidiInputChoice::appendInputs() {
    m_menu->addSeparator();
    m_menu->addAction(tr("MIDI 输入"))->setEnabled(false);
    const QString chosen = QString::fromStdString(m_state.outsideKeyboard.chosen());
    // The group, owned by the menu, keeps only one item checked at a time.
    auto* group = new QActionGroup(m_menu);
    const auto addInput = [&](const QString& text, const QString& fullName) {
        QAction* item = m_menu->addAction(text);
        item->setCheckable(true);
        item->setChecked(fullName == chosen);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, fullName] { choose(fullName); });
    };
    // The empty full name stands for no input, so "无" is checked whenever the chosen name is
    // empty.
    addInput(tr("无"), QString());
    for (const std::string& port : m_state.outsideKeyboard.portNames()) {
        const QString name = QString::fromStdString(port);
        addInput(name, name);
    }
}

} // namespace tastoria
