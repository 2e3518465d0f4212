#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tastoria {

// The one-second readout at the bottom of the main window: the clock and the processor load.
class SystemReadout {
public:
    // statPath: the kernel's processor statistics (tests give a file of their own).
    explicit SystemReadout(std::string statPath = "/proc/stat");

    // "time:" + hour without leading zero + ":" + two-digit minute + ":" + two-digit second.
    static std::string clockCaption(int hour, int minute, int second);
    // The caption for the local time now.
    static std::string clockCaptionNow();

    // "CPU:" + load + "%"; the load of one tick (see load()).
    std::string cpuCaption();

    // Processor load in percent since the previous call, from the idle and total time of all
    // processors: 100 − idle share × 100, cut toward zero. The first call compares with zero,
    // so it reports the share since boot. -1 when the statistics cannot be read.
    int load();

    // Gives unused heap memory back to the system (done every tick).
    static void trimWorkingSet();

    // The desktop's system monitor, started by a double click on the load: the full path of the
    // first one installed (searched in PATH), the running desktop's own (XDG_CURRENT_DESKTOP)
    // before the others. Empty when none is installed.
    static std::string systemMonitorProgram();

private:
    struct Times {
        double idle;
        double total;
    };
    std::optional<Times> readTimes() const;

    std::string m_statPath;
    double m_previousIdle = 0;
    double m_previousTotal = 0;
};

} // namespace tastoria
