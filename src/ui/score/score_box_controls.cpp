#include "ui/score/score_box_controls.h"

#include "score/player_host.h"
#include "score/score_player.h"
#include "ui/frame/main_menus.h"
#include "ui/frame/main_window.h"
#include "ui/score/playback_controls.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace tastoria {
namespace {

const QString kBoxMenu = QStringLiteral("曲谱框");
// The lock item's design text; a check mark shows while the box is open.
const QString kUnlockCaption = QStringLiteral("编辑");

QAction& item(const MainWindow& window, const QString& menu, const QString& designText) {
    QAction* action = window.menus().action(menu, designText);
    Q_ASSERT(action != nullptr);
    return *action;
}

} // namespace

ScoreBoxControls::ScoreBoxControls(MainWindow& window, PlayerHost& host, ScorePlayer& player)
    : m_host(host), m_player(player),
      m_box(window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框"))),
      m_library(window.builtControl<QTabWidget>(QStringLiteral("选择夹1"))),
      m_lockItem(item(window, kBoxMenu, kUnlockCaption)),
      m_clearItem(item(window, kBoxMenu, QStringLiteral("清空"))) {
    const QString& quickSwitch = PlaybackControls::quickSwitchMenu();
    for (QAction* toBox :
         {&item(window, quickSwitch, QStringLiteral("     显示曲谱      ")),
          &item(window, QStringLiteral("曲谱库列表"), QStringLiteral("&S.收起列表"))}) {
        connect(toBox, &QAction::triggered, this, &ScoreBoxControls::showScoreBox);
    }
    for (QAction* toLibrary : {&item(window, quickSwitch, QStringLiteral("      曲谱库      ")),
                               &item(window, kBoxMenu, QStringLiteral("&F.曲谱列表"))}) {
        connect(toLibrary, &QAction::triggered, this, &ScoreBoxControls::showLibrary);
    }
    // A toggle shows its state: checked while the box is open for typing.
    setCheckMark(&m_lockItem, !m_box.isReadOnly());
    connect(&m_lockItem, &QAction::triggered, this, &ScoreBoxControls::toggleLock);
    connect(window.menus().menu(kBoxMenu), &QMenu::aboutToShow, this,
            &ScoreBoxControls::refreshBoxMenu);
}

void ScoreBoxControls::showScoreBox() {
    m_library.hide();
}

void ScoreBoxControls::showLibrary() {
    m_library.show();
    m_library.setCurrentIndex(0);
}

// The check mark says what the box is (a click leaves it alone): checked means open. A
// playback is stopped before the box opens, so that no lock it posted on starting can land
// afterwards.
void ScoreBoxControls::toggleLock() {
    if (!m_lockItem.isChecked()) {
        unlock();
    } else {
        m_host.setEditorReadOnly(true);
        setCheckMark(&m_lockItem, false);
    }
}

void ScoreBoxControls::unlock() {
    if (m_player.isPlaying()) {
        m_player.togglePlay();
    }
    m_host.setEditorReadOnly(false);
    setCheckMark(&m_lockItem, true);
}

// A playback locks the box without touching the menu; the menu catches up when it opens.
void ScoreBoxControls::refreshBoxMenu() {
    const bool locked = m_box.isReadOnly();
    setCheckMark(&m_lockItem, !locked);
    m_clearItem.setEnabled(!locked);
}

} // namespace tastoria
