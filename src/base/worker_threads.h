#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tastoria {

// Worker threads started one per task, where tasks may overlap: each is joined once it has
// finished (at the next start) or by joinAll(), so no thread is ever left detached.
//
// Thread safety: start() and joinAll() may be called from any thread; a task must not call them.
class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads(); // joinAll()
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void start(std::function<void()> task);
    // Waits for every running task.
    void joinAll();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void joinFinished();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
};

} // namespace tastoria
