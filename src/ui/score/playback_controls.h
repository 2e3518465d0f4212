#pragma once

#include <QObject>

class QComboBox;

namespace tastoria {

class MainWindow;
class ScorePlayer;

// The auto-play commands of the main window, forwarded to the ScorePlayer: the item
// "&P.自动演奏" of the score-box menu "曲谱框" (start/stop; its caption follows the playback
// state), the quick-switch item (the whole text), the speed box "速度" and the item
// "自动演奏实时显示" of the menu "S&.程序". GUI thread.
class PlaybackControls : public QObject {
    Q_OBJECT

public:
    PlaybackControls(MainWindow& window, ScorePlayer& player);

    // The design texts of the two start/stop items, as the menus are built with them.
    static const QString& playItemText();
    static const QString& quickSwitchMenu();
    static const QString& quickSwitchItemText();

private:
    void speedEdited();

    ScorePlayer& m_player;
    QComboBox& m_speedBox;
    bool m_rewritingSpeed = false;
};

} // namespace tastoria
