#pragma once

#include "score/practice_session.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tastoria {

class PracticeResultView;

// The practice panel ("练习面板"), a tool window beside the main window: the mode "练习方式"
// (等待 / 节奏), the speed "练习速度" (25–150 % of the score's step), the metronome "节拍器" with
// "节拍间隔" (a click every N steps), "循环练习" (the selection, or the whole score, again and
// again), "速度阶梯" (with the loop: from 50 % up by 10 % after each pass of 95 % or better, to
// 100 %), the speed in force "当前速度", the button "开始练习" / "停止练习", the result of the
// last run and "练习记录". It only gathers the choices; PracticeControls acts on them.
class PracticePanel : public QWidget {
    Q_OBJECT

public:
    explicit PracticePanel(QWidget* parent = nullptr);

    PracticeSettings settings() const;
    void setRunning(bool running);
    bool running() const { return m_running; }
    // The speed in force ("当前速度"); 0 shows none.
    void showSpeed(int percent);
    void setLoop(bool loop);
    void setScoreName(const QString& name);

    PracticeResultView& results() { return *m_results; }

signals:
    void startRequested();
    void stopRequested();
    void historyRequested();

private:
    void updateEnabled();

    QLabel* m_scoreName;
    QComboBox* m_mode;
    QSpinBox* m_speed;
    QCheckBox* m_metronome;
    QSpinBox* m_metronomeEvery;
    QCheckBox* m_loop;
    QCheckBox* m_ladder;
    QLabel* m_speedInForce;
    QPushButton* m_start;
    PracticeResultView* m_results;
    bool m_running = false;
};

} // namespace tastoria
