/*
 * Drives the clock and load captions from one repeating timer that the window owns. A double click
 * on the load caption launches the system monitor.
 */
#include "ui/frame/readout_line.h"

#include "ui/frame/main_window.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

namespace tastoria {

ReadoutLine::ReadoutLine(MainWindow& window, std::string statPath)
    : m_clock(window.builtControl<QLabel>(QStringLiteral("时间"))),
      m_load(window.builtControl<QLabel>(QStringLiteral("CPU"))), m_timer(new QTimer(&window)),
      m_readout(std::move(statPath)) {
    m_timer->setObjectName(QStringLiteral("程序实时刷新时钟"));
    m_timer->setInterval(kPeriodMs);
    connect(m_timer, &QTimer::timeout, this, &ReadoutLine::tick);
    m_timer->start();
    // The line filters the load label's events itself, which is how eventFilter sees the double
    // clicks.
    m_load.installEventFilter(this);
}

void ReadoutLine::tick() {
    m_clock.setText(QString::fromStdString(SystemReadout::clockCaptionNow()));
    m_load.setText(QString::fromStdString(m_readout.cpuCaption()));
    SystemReadout::trimWorkingSet();
}

void ReadoutLine::stop() {
    m_timer->stop();
}

bool ReadoutLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_load && event->type() == QEvent::MouseButtonDblClick) {
        const std::string monitor = SystemReadout::systemMonitorProgram();
        if (!monitor.empty()) {
            QProcess::startDetached(QFile::decodeName(monitor.c_str()), {});
        }
        // The double click is consumed even when no monitor program is found, so the label never
        // receives it.
        return true;
    }
    return false;
}

} // namespace tastoria
