/*
 * Fills a table and a two-line chart with one score's practice sessions. A new window starts
 * empty, and each call to showSessions clears the table and the point lists, then rebuilds both
 * views. Each session becomes one table row and one point on each line, numbered from 1 in the
 * order given. The accuracy and timing point lists stay until the next call, so the accessors
 * report what the chart last drew.
 */
#include "ui/practice/practice_history_window.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace tastoria {

PracticeHistoryWindow::PracticeHistoryWindow(const QString& scoreName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("练习记录窗口"));
    setWindowTitle(tr("练习记录 - %1").arg(scoreName));
    resize(620, 520);
    auto* layout = new QVBoxLayout(this);
    // Six columns, one per field below; rows are inserted for each call instead of being kept.
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("练习记录列表"));
    m_table->setHorizontalHeaderLabels(
        {tr("日期"), tr("方式"), tr("速度"), tr("段落"), tr("准确率"), tr("平均误差")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);
    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("练习记录图表"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(240);
    layout->addWidget(m_chart, 1);
}

void PracticeHistoryWindow::showSessions(const std::vector<PracticeSessionRecord>& sessions,
                                         const QString& problem) {
    m_table->setRowCount(0);
    m_accuracy.clear();
    m_timing.clear();
    // The message goes in the first cell of its own row, and rowCount() counts that row too.
    if (!problem.isEmpty()) {
        m_table->setRowCount(1);
        m_table->setItem(0, 0, new QTableWidgetItem(problem));
    }
    int row = 0;
    for (const PracticeSessionRecord& session : sessions) {
        m_table->insertRow(row);
        // Length 0 stands for the whole score; otherwise the range is shown as start to end, e.g.
        // start 120 and length 40 give 120–160.
        const QString passage =
            session.passageLength == 0
                ? tr("全曲")
                : tr("第 %1–%2 字节")
                      .arg(session.passageStart)
                      .arg(session.passageStart + session.passageLength);
        const QStringList cells = {
            QDateTime::fromMSecsSinceEpoch(session.startedUnixMs)
                .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            session.mode == PracticeMode::Wait ? tr("等待") : tr("节奏"),
            QStringLiteral("%1 %").arg(session.speedPercent),
            passage,
            QStringLiteral("%1 %").arg(session.accuracy, 0, 'f', 1),
            session.mode == PracticeMode::Wait
                ? QStringLiteral("—")
                : tr("%1 毫秒").arg(session.meanAbsOffsetMs, 0, 'f', 1),
        };
        for (int column = 0; column < cells.size(); ++column) {
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        // X is the 1-based session number, so the first session plots at 1.
        m_accuracy.append(QPointF(row + 1, session.accuracy));
        // Wait-mode sessions still add a timing point with their stored value, although the table
        // shows a dash for them.
        m_timing.append(QPointF(row + 1, session.meanAbsOffsetMs));
        ++row;
    }

    auto* chart = new QChart();
    chart->setTitle(tr("准确率与平均误差"));
    auto* accuracy = new QLineSeries(chart);
    accuracy->setName(tr("准确率 (%)"));
    accuracy->append(m_accuracy);
    auto* timing = new QLineSeries(chart);
    timing->setName(tr("平均误差 (毫秒)"));
    timing->append(m_timing);
    // Series are added before the axes are attached, because Qt attaches axes only to series
    // already in a chart.
    chart->addSeries(accuracy);
    chart->addSeries(timing);
    auto* sessionsAxis = new QValueAxis(chart);
    sessionsAxis->setTitleText(tr("练习次数"));
    sessionsAxis->setLabelFormat(QStringLiteral("%d"));
    // Never narrower than 1–2, so no sessions or a single one still give a usable axis.
    sessionsAxis->setRange(1, std::max(2, row));
    auto* percentAxis = new QValueAxis(chart);
    percentAxis->setRange(0, 100);
    percentAxis->setTitleText(tr("准确率 (%)"));
    // Floor of 50 ms keeps the axis from collapsing; e.g. a largest error of 80 ms gives a range
    // of 0–88 with the 10 % headroom.
    double slowest = 50.0;
    for (const QPointF& point : m_timing) {
        slowest = std::max(slowest, point.y());
    }
    auto* msAxis = new QValueAxis(chart);
    msAxis->setRange(0, slowest * 1.1);
    msAxis->setTitleText(tr("毫秒"));
    // Axes must be added to the chart before series are attached to them.
    chart->addAxis(sessionsAxis, Qt::AlignBottom);
    chart->addAxis(percentAxis, Qt::AlignLeft);
    chart->addAxis(msAxis, Qt::AlignRight);
    accuracy->attachAxis(sessionsAxis);
    accuracy->attachAxis(percentAxis);
    timing->attachAxis(sessionsAxis);
    timing->attachAxis(msAxis);
    // setChart releases the view's old chart without deleting it, so it is deleted here once the
    // new one is shown.
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

int PracticeHistoryWindow::rowCount() const {
    return m_table->rowCount();
}

QList<QPointF> PracticeHistoryWindow::accuracyPoints() const {
    return m_accuracy;
}

QList<QPointF> PracticeHistoryWindow::timingPoints() const {
    return m_timing;
}

} // namespace tastoria
