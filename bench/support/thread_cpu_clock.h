#pragma once

#include <ctime>

namespace tastoria::bench {

// The processor time the calling thread has used, in seconds: what a rendering thread spends,
// whatever else runs on the machine.
inline double threadCpuSeconds() {
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

} // namespace tastoria::bench
