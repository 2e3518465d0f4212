#pragma once

#include <string>

// The lock that keeps a second server off the same data folder: an flock on a file of the
// folder, held for the life of the object and dropped by the system however the process ends.
namespace tastoria::server {

class FolderLock {
public:
    explicit FolderLock(const std::string& dataFolder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_held; }
    // Why it is not held, for the operator.
    std::string error() const;

private:
    std::string m_folder;
    int m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace tastoria::server
