/*
 * Builds the practice tool window and turns its controls into PracticeSettings. The panel never
 * changes its own running state: the start button emits startRequested or stopRequested depending
 * on m_running, and the owner must answer with setRunning. Each change of mode, metronome or loop,
 * and setRunning itself, goes through updateEnabled, which locks every choice while a run is
 * going. The speed in force is shown only through showSpeed.
 */
#include "ui/practice/practice_panel.h"

#include "ui/practice/practice_result_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tastoria {

// Qt::Tool makes this a separate tool window although it has a parent.
PracticePanel::PracticePanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("练习面板"));
    setWindowTitle(tr("练习"));
    auto* layout = new QVBoxLayout(this);

    m_scoreName = new QLabel(this);
    m_scoreName->setObjectName(QStringLiteral("练习曲名"));
    layout->addWidget(m_scoreName);

    auto* form = new QFormLayout();
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("练习方式"));
    m_mode->addItem(tr("等待"), static_cast<int>(PracticeMode::Wait));
    m_mode->addItem(tr("节奏"), static_cast<int>(PracticeMode::Rhythm));
    m_mode->setToolTip(tr("等待：弹对当前和弦才前进；节奏：按所选速度计时评分"));
    form->addRow(tr("方式："), m_mode);

    m_speed = new QSpinBox(this);
    m_speed->setObjectName(QStringLiteral("练习速度"));
    // Steps of 5 within the practice limits, starting at the score's own speed.
    m_speed->setRange(kSlowestPracticePercent, kFastestPracticePercent);
    m_speed->setSingleStep(5);
    m_speed->setValue(100);
    m_speed->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("速度："), m_speed);

    auto* metronomeRow = new QHBoxLayout();
    m_metronome = new QCheckBox(tr("节拍器"), this);
    m_metronome->setObjectName(QStringLiteral("节拍器"));
    m_metronomeEvery = new QSpinBox(this);
    m_metronomeEvery->setObjectName(QStringLiteral("节拍间隔"));
    // A metronome click every 1 to 16 steps.
    m_metronomeEvery->setRange(1, 16);
    m_metronomeEvery->setPrefix(tr("每 "));
    m_metronomeEvery->setSuffix(tr(" 步"));
    metronomeRow->addWidget(m_metronome);
    metronomeRow->addWidget(m_metronomeEvery);
    form->addRow(QString(), metronomeRow);

    m_loop = new QCheckBox(tr("循环练习（所选段落）"), this);
    m_loop->setObjectName(QStringLiteral("循环练习"));
    form->addRow(QString(), m_loop);
    m_ladder = new QCheckBox(tr("速度阶梯（50% 起，每遍达 95% 加 10%）"), this);
    m_ladder->setObjectName(QStringLiteral("速度阶梯"));
    form->addRow(QString(), m_ladder);
    m_speedInForce = new QLabel(this);
    m_speedInForce->setObjectName(QStringLiteral("当前速度"));
    form->addRow(tr("当前速度："), m_speedInForce);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    m_start = new QPushButton(tr("开始练习"), this);
    m_start->setObjectName(QStringLiteral("开始练习"));
    auto* history = new QPushButton(tr("练习记录"), this);
    history->setObjectName(QStringLiteral("练习记录"));
    buttons->addWidget(m_start);
    buttons->addWidget(history);
    layout->addLayout(buttons);

    m_results = new PracticeResultView(this);
    layout->addWidget(m_results);
    layout->addStretch(1);

    connect(m_start, &QPushButton::clicked, this,
            [this] { emit m_running ? stopRequested() : startRequested(); });
    connect(history, &QPushButton::clicked, this, &PracticePanel::historyRequested);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &PracticePanel::updateEnabled);
    connect(m_metronome, &QCheckBox::toggled, this, &PracticePanel::updateEnabled);
    connect(m_loop, &QCheckBox::toggled, this, &PracticePanel::updateEnabled);
    // Sets the enabled state once for the initial choices, since no signal has fired yet.
    updateEnabled();
    // 0 shows a dash until a run reports its speed.
    showSpeed(0);
}

PracticeSettings PracticePanel::settings() const {
    PracticeSettings settings;
    // The combo box items carry the PracticeMode value as their data, so the mode is read from
    // that data rather than from the index.
    settings.mode = static_cast<PracticeMode>(m_mode->currentData().toInt());
    // Reported even in wait mode, where the box is disabled.
    settings.speedPercent = m_speed->value();
    settings.metronome = m_metronome->isChecked();
    settings.metronomeEvery = m_metronomeEvery->value();
    settings.loop = m_loop->isChecked();
    // The ladder box can stay checked while the loop is off; it counts only together with the
    // loop.
    settings.ladder.on = settings.loop && m_ladder->isChecked();
    return settings;
}

// The speed, the metronome and the ladder act in rhythm mode only; the ladder needs the loop.
void PracticePanel::updateEnabled() {
    const bool rhythm = m_mode->currentData().toInt() == static_cast<int>(PracticeMode::Rhythm);
    const bool idle = !m_running;
    m_mode->setEnabled(idle);
    m_speed->setEnabled(idle && rhythm);
    m_metronome->setEnabled(idle && rhythm);
    m_metronomeEvery->setEnabled(idle && rhythm && m_metronome->isChecked());
    m_loop->setEnabled(idle);
    // Disabled widgets keep their check state, so settings() still has to test the loop for the
    // ladder.
    m_ladder->setEnabled(idle && rhythm && m_loop->isChecked());
}

void PracticePanel::setRunning(bool running) {
    m_running = running;
    m_start->setText(running ? tr("停止练习") : tr("开始练习"));
    updateEnabled();
}

void PracticePanel::showSpeed(int percent) {
    m_speedInForce->setText(percent > 0 ? QStringLiteral("%1 %").arg(percent) : QStringLiteral("—"));
}

void PracticePanel::setLoop(bool loop) {
    // Changing the check state fires toggled, which runs updateEnabled; setting the same state
    // again does nothing.
    m_loop->setChecked(loop);
}

void PracticePanel::setScoreName(const QString& name) {
    m_scoreName->setText(name);
}

} // namespace tastoria
