#include "ui/score/playback_controls.h"

#include "score/score_player.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace tastoria {

PlaybackControls::PlaybackControls(MainWindow& window, ScorePlayer& player)
    : m_player(player), m_speedBox(window.builtControl<QComboBox>(QStringLiteral("速度"))) {
    const MainMenus& menus = window.menus();
    connect(menus.action(QStringLiteral("曲谱框"), playItemText()), &QAction::triggered, this,
            [this] { m_player.togglePlay(); });
    connect(menus.action(quickSwitchMenu(), quickSwitchItemText()), &QAction::triggered, this,
            [this] { m_player.quickSwitch(); });
    connect(menus.action(QStringLiteral("S&.程序"), QStringLiteral("自动演奏实时显示")),
            &QAction::triggered, this, [this] { m_player.toggleLiveDisplay(); });
    connect(&m_speedBox, &QComboBox::editTextChanged, this, &PlaybackControls::speedEdited);
    connect(&m_speedBox, &QComboBox::activated, this, &PlaybackControls::speedEdited);
    // Keys typed into the speed box go to it only; once a speed is picked or entered, the
    // keyboard plays again.
    QWidget* client = window.clientArea();
    auto playAgain = [client] { client->setFocus(Qt::OtherFocusReason); };
    connect(&m_speedBox, &QComboBox::activated, client, playAgain);
    connect(m_speedBox.lineEdit(), &QLineEdit::returnPressed, client, playAgain);
}

const QString& PlaybackControls::playItemText() {
    static const QString text = QStringLiteral("&P.自动演奏");
    return text;
}

const QString& PlaybackControls::quickSwitchMenu() {
    static const QString text = QStringLiteral("        快速切换        ");
    return text;
}

// The item shows "     停止演奏" from the start, before any playback, as the design has it.
const QString& PlaybackControls::quickSwitchItemText() {
    static const QString text = QStringLiteral("     停止演奏");
    return text;
}

// The box shows the step time as the player reads it: the decimal form of its integer value.
// The caret stays where it was, as far as the new text allows.
void PlaybackControls::speedEdited() {
    if (m_rewritingSpeed) {
        return;
    }
    const QString text = m_speedBox.currentText();
    const QString shown = fromGbk(m_player.speedTextChanged(toGbk(text)));
    if (shown == text) {
        return;
    }
    QLineEdit* edit = m_speedBox.lineEdit();
    const int caret = edit->cursorPosition();
    m_rewritingSpeed = true;
    m_speedBox.setEditText(shown);
    m_rewritingSpeed = false;
    edit->setCursorPosition(std::min(caret, static_cast<int>(shown.size())));
}

} // namespace tastoria
