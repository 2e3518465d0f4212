#pragma once

// What one download reported, for the client's tests. Header-only: the test programs glob
// *_test.cpp files.

#include "net/download_progress.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace tastoria::test {

struct DownloadReport {
    std::int64_t total, received;
    int percent;
};

// What one download reported, collected from its worker thread.
class DownloadWatch {
public:
    DownloadProgress progress() {
        return [this](std::int64_t total, std::int64_t received, int percent, int) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back({total, received, percent});
        };
    }
    DownloadFinished finished() {
        return [this](bool complete) {
            m_finished.set_value(complete);
        };
    }
    // Whether the file was put in place; fails the test when the download never ends.
    bool waitForEnd() {
        std::future<bool> end = m_finished.get_future();
        EXPECT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return end.get();
    }
    std::vector<DownloadReport> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    int hundreds() {
        int count = 0;
        for (const DownloadReport& r : reports()) {
            count += r.percent == 100;
        }
        return count;
    }

private:
    std::mutex m_mutex;
    std::vector<DownloadReport> m_reports;
    std::promise<bool> m_finished;
};

} // namespace tastoria::test
