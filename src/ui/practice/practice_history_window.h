#pragma once

#include "app/practice_history.h"

#include <QDialog>
#include <vector>

class QChartView;
class QTableWidget;

namespace tastoria {

// "练习记录": every kept session of one score (date, mode, speed, passage, accuracy, mean timing
// error), oldest first, and a chart of accuracy and timing error over the sessions.
class PracticeHistoryWindow : public QDialog {
    Q_OBJECT

public:
    PracticeHistoryWindow(const QString& scoreName, QWidget* parent = nullptr);

    // Replaces what the window shows; problem, when not empty, is shown instead of the list
    // (a history that cannot be read).
    void showSessions(const std::vector<PracticeSessionRecord>& sessions,
                      const QString& problem = {});

    int rowCount() const;
    // The chart's points: (session number, accuracy) and (session number, mean timing error).
    QList<QPointF> accuracyPoints() const;
    QList<QPointF> timingPoints() const;

private:
    QTableWidget* m_table;
    QChartView* m_chart;
    QList<QPointF> m_accuracy;
    QList<QPointF> m_timing;
};

} // namespace tastoria
