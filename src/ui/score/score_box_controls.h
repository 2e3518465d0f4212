#pragma once

#include <QObject>

class QAction;
class QPlainTextEdit;
class QTabWidget;

namespace tastoria {

class MainWindow;
class PlayerHost;
class ScorePlayer;

// What the user needs to write a score into the score edit box "曲谱编辑框" and play it: the
// box lies under the library tabs "选择夹1" and is locked, because every key typed also plays.
//
// - The quick-switch item "     显示曲谱      " and the list menu's "&S.收起列表" hide the tabs,
//   uncovering the box; the box menu's "&F.曲谱列表" and the quick-switch item
//   "      曲谱库      " bring them back on their first tab.
// - The box menu's item "编辑" unlocks and locks the box; unlocking stops a running auto-play.
//   It carries a check mark while the box is editable (set again each time the box menu opens),
//   and "清空" is disabled while the box is locked.
//
// The box is locked and unlocked through the player's host, so a lock change made here is
// applied after any change a playback posted before it. GUI thread.
class ScoreBoxControls : public QObject {
    Q_OBJECT

public:
    ScoreBoxControls(MainWindow& window, PlayerHost& host, ScorePlayer& player);

    // Hides the library tabs, so that the score box shows.
    void showScoreBox();
    // Shows the library tabs on their first tab ("曲谱库").
    void showLibrary();
    // Makes the box editable as "编辑" does: a running auto-play stops first.
    void unlock();

private:
    void toggleLock();
    void refreshBoxMenu();

    PlayerHost& m_host;
    ScorePlayer& m_player;
    QPlainTextEdit& m_box;
    QTabWidget& m_library;
    QAction& m_lockItem;
    QAction& m_clearItem;
};

} // namespace tastoria
