/*
 * Builds the clock and processor-load captions and finds a desktop system monitor program. load()
 * reads the first line of the stat file through readTimes and compares its idle and total tick
 * counts with the ones kept from the previous call, then stores the new counts. Its result
 * therefore covers the interval between two calls. The clock and monitor functions are static and
 * share no state.
 */
#include "app/system_readout.h"

#include "text/file_bytes.h"
#include "text/numbers.h"
#include "text/split.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace tastoria {

SystemReadout::SystemReadout(std::string statPath) : m_statPath(std::move(statPath)) {}

std::string SystemReadout::clockCaption(int hour, int minute, int second) {
    char text[32];
    // The hour is printed with %d, so it has no leading zero, while minutes and seconds are
    // padded: 9, 5, 3 gives "time:9:05:03". snprintf keeps the text within the 32-byte buffer.
    std::snprintf(text, sizeof text, "time:%d:%02d:%02d", hour, minute, second);
    return text;
}

std::string SystemReadout::clockCaptionNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's tm instead of a shared static buffer.
    localtime_r(&now, &local);
    return clockCaption(local.tm_hour, local.tm_min, local.tm_sec);
}

std::optional<SystemReadout::Times> SystemReadout::readTimes() const {
    std::optional<std::string> bytes = readFileBytes(m_statPath);
    if (!bytes) {
        return std::nullopt;
    }
    // First line: "cpu  user nice system idle iowait irq softirq steal guest guest_nice",
    // summed over all processors, in clock ticks. Idle time is idle + iowait.
    std::istringstream line(bytes->substr(0, bytes->find('\n')));
    std::string label;
    line >> label;
    if (label != "cpu") {
        return std::nullopt;
    }
    std::uint64_t fields[8] = {};
    int count = 0;
    // At most eight counters are read, user through steal, so guest and guest_nice are left out of
    // the total. Reading stops at the first field that does not parse.
    while (count < 8 && line >> fields[count]) {
        ++count;
    }
    // At least user, nice, system and idle must be present, because idle is read from index 3.
    if (count < 4) {
        return std::nullopt;
    }
    double total = 0;
    for (int i = 0; i < count; ++i) {
        total += static_cast<double>(fields[i]);
    }
    // iowait is counted as idle only when the line has a fifth counter.
    double idle = static_cast<double>(fields[3]) + (count > 4 ? static_cast<double>(fields[4]) : 0);
    return Times{idle, total};
}

int SystemReadout::load() {
    std::optional<Times> times = readTimes();
    if (!times) {
        return -1;
    }
    double idleDelta = times->idle - m_previousIdle;
    double totalDelta = times->total - m_previousTotal;
    // Example: idle goes from 900 to 930 and total from 1000 to 1100, so the ratio is 30/100 = 0.3
    // and the load is 70. When no ticks passed between calls, the ratio is set to 0 instead of
    // dividing by zero.
    double ratio = realsEqual(totalDelta, 0) ? 0 : idleDelta / totalDelta;
    m_previousIdle = times->idle;
    m_previousTotal = times->total;
    // truncToInt cuts toward zero, so a computed 70.9 is reported as 70.
    return truncToInt(100 - ratio * 100);
}

std::string SystemReadout::cpuCaption() {
    return "CPU:" + std::to_string(load()) + "%";
}

void SystemReadout::trimWorkingSet() {
    ::malloc_trim(0);
}

std::string SystemReadout::systemMonitorProgram() {
    struct Monitor {
        const char* desktop; // as XDG_CURRENT_DESKTOP names it
        const char* program;
    };
    static constexpr Monitor monitors[] = {
        {"GNOME", "gnome-system-monitor"},
        {"KDE", "plasma-systemmonitor"},
        {"KDE", "ksysguard"},
        {"XFCE", "xfce4-taskmanager"},
        {"MATE", "mate-system-monitor"},
        {"LXQt", "qps"},
        {"LXDE", "lxtask"},
    };
    const char* pathVariable = std::getenv("PATH");
    // PATH is split on colons. An unset PATH is treated as an empty string.
    const std::vector<std::string> path =
        splitText(pathVariable != nullptr ? pathVariable : "", ":");
    auto installed = [&](const char* program) -> std::string {
        for (const std::string& dir : path) {
            std::string candidate = dir + "/" + program;
            // Empty PATH entries are skipped, not taken as the current folder. access with X_OK
            // requires the candidate to be executable.
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        return {};
    };
    const char* desktopVariable = std::getenv("XDG_CURRENT_DESKTOP");
    const std::vector<std::string> desktops =
        splitText(desktopVariable != nullptr ? desktopVariable : "", ":");
    // XDG_CURRENT_DESKTOP may list several colon-separated names, and each is tried in turn. KDE
    // has two entries, so plasma-systemmonitor is tried before ksysguard.
    for (const std::string& desktop : desktops) {
        for (const Monitor& monitor : monitors) {
            if (desktop == monitor.desktop) {
                if (std::string found = installed(monitor.program); !found.empty()) {
                    return found;
                }
            }
        }
    }
    // When no listed desktop has a monitor installed, the first installed monitor in table order
    // is taken, whatever the desktop.
    for (const Monitor& monitor : monitors) {
        if (std::string found = installed(monitor.program); !found.empty()) {
            return found;
        }
    }
    return {};
}

} // namespace tastoria
