#pragma once

#include "app/system_readout.h"

#include <QObject>
#include <string>

class QLabel;
class QTimer;

namespace tastoria {

class MainWindow;

// The clock and processor-load readout at the bottom of the main window: every tick of the timer
// "程序实时刷新时钟" (1000 ms, running from the window's creation until shutdown stops it) sets
// the caption of "时间" to the local time and of "CPU" to the load since the last tick, and gives
// unused heap memory back to the system. A double click on "CPU" starts the desktop's system
// monitor, when one is installed, without waiting for it. GUI thread.
class ReadoutLine : public QObject {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 1000;

    // statPath: the processor statistics (tests give a file of their own).
    explicit ReadoutLine(MainWindow& window, std::string statPath = "/proc/stat");

    void tick();
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& m_clock;
    QLabel& m_load;
    QTimer* m_timer;
    SystemReadout m_readout;
};

} // namespace tastoria
