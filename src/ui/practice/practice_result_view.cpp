/*
 * Shows a practice result as text plus up to three buttons for its weakest lines. describe builds
 * the text on its own, and showResult puts it in the label after clear has removed the previous
 * buttons. Each button remembers its line's text range and emits loopLineRequested with that range
 * when clicked.
 */
#include "ui/practice/practice_result_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace tastoria {

PracticeResultView::PracticeResultView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("练习结果"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("练习结果文字"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    m_lines = new QVBoxLayout();
    layout->addLayout(m_lines);
}

// Rhythm details take precedence over wait details; a result with neither gives the first line
// only.
QString PracticeResultView::describe(const PracticeRunResult& result) {
    QStringList parts;
    parts << tr("第 %1 遍，速度 %2%，准确率 %3%")
                 .arg(result.pass)
                 .arg(result.speedPercent)
                 .arg(result.accuracy, 0, 'f', 1);
    if (result.rhythm) {
        const RhythmResult& r = *result.rhythm;
        parts << tr("完美 %1　良好 %2　尚可 %3　漏弹 %4　错音 %5")
                     .arg(r.perfect)
                     .arg(r.good)
                     .arg(r.ok)
                     .arg(r.missed)
                     .arg(r.wrong);
        const double mean = result.meanOffsetMs;
        // Within ±5 ms counts as on time; a negative mean means early. E.g. a mean of −12.3 shows
        // early by 12.3 ms.
        const QString tendency = std::abs(mean) < 5.0 ? tr("节奏准确")
                                 : mean < 0       ? tr("偏早")
                                                  : tr("偏晚");
        parts << tr("平均误差 %1 毫秒（%2 %3 毫秒）")
                     .arg(result.meanAbsOffsetMs, 0, 'f', 1)
                     .arg(tendency)
                     .arg(std::abs(mean), 0, 'f', 1);
    } else if (result.wait) {
        const WaitResult& w = *result.wait;
        parts << tr("和弦 %1：无错 %2　完成 %3　漏弹 %4　错音 %5")
                     .arg(w.chords)
                     .arg(w.clean)
                     .arg(w.completed)
                     .arg(w.missedChords)
                     .arg(w.wrong);
        // Shown without decimals and only when the run measured a tempo.
        if (w.tempoPercent) {
            parts << tr("速度约为原曲的 %1%").arg(*w.tempoPercent, 0, 'f', 0);
        }
    }
    return parts.join(QLatin1Char('\n'));
}

void PracticeResultView::showResult(const PracticeRunResult& result) {
    // Without this, buttons from the previous result would stay under the new one.
    clear();
    m_summary->setText(describe(result));
    int shown = 0;
    for (const LineResult& line : result.weakestLines) {
        // shown is raised before the test, so the buttons are numbered 1 to 3 and a fourth line
        // stops the loop.
        if (shown++ == 3) {
            break;
        }
        auto* button = new QPushButton(
            tr("练习第 %1 行（%2%）").arg(line.line + 1).arg(line.accuracy, 0, 'f', 0), this);
        button->setObjectName(QStringLiteral("薄弱行%1").arg(shown));
        button->setToolTip(tr("循环练习这一行"));
        connect(button, &QPushButton::clicked, this,
                [this, start = line.textStart, end = line.textEnd] {
                    emit loopLineRequested(start, end);
                });
        m_lines->addWidget(button);
    }
}

void PracticeResultView::clear() {
    m_summary->clear();
    // takeAt returns null once the layout is empty, which ends the loop; the widget and its layout
    // item are deleted separately.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString PracticeResultView::summary() const {
    return m_summary->text();
}

} // namespace tastoria
