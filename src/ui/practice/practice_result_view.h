#pragma once

#include "score/practice_session.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tastoria {

// The result of a run or a pass ("练习结果"): accuracy, the counts of perfect / good / ok / missed
// / wrong notes (wait mode: clean, completed and missed chords, wrong notes), the mean timing
// error with the player's tendency (early or late), and a button for each of the three weakest
// lines that loops that line.
class PracticeResultView : public QWidget {
    Q_OBJECT

public:
    explicit PracticeResultView(QWidget* parent = nullptr);

    void showResult(const PracticeRunResult& result);
    void clear();
    QString summary() const;

    // The summary's words for a result (also the tests' expectation).
    static QString describe(const PracticeRunResult& result);

signals:
    // A weakest line's button: loop the line's bytes of the score text.
    void loopLineRequested(std::size_t textStart, std::size_t textEnd);

private:
    QLabel* m_summary;
    QVBoxLayout* m_lines;
};

} // namespace tastoria
