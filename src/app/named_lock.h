#pragma once

#include <chrono>
#include <string>

namespace tastoria {

// A lock that one process of this user holds at a time under a name: what stands for a named
// mutex. An exclusive lock on a file in the private runtime folder (see runtime_folder.h), held
// while the object lives and released by the system however the process ends, so a crash never
// leaves it taken.
//
// Not thread-safe; one object per holder.
class NamedLock {
public:
    // name: any text (GBK); folder: where the lock file lives (empty: the private runtime folder).
    explicit NamedLock(const std::string& name, const std::string& folder = {});
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock, waiting at most wait while another process (or another object) holds it.
    // True when held. Where no lock file can be made the lock counts as held: a program then runs
    // unguarded rather than not at all.
    bool acquire(std::chrono::milliseconds wait);
    bool held() const { return m_held; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_held = false;
};

} // namespace tastoria
