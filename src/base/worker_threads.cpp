/*
 * Starts one std::thread per task and keeps each thread with a shared done flag in a mutex-guarded
 * list. start first joins the threads whose flag is set, so finished threads do not pile up.
 * joinAll swaps the list out under the lock and joins outside it, so a start from another thread
 * is not held up by the wait.
 */
#include "base/worker_threads.h"

namespace tastoria {

WorkerThreads::~WorkerThreads() {
    joinAll();
}

void WorkerThreads::start(std::function<void()> task) {
    joinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([task = std::move(task), done] {
        // The flag is set only after the task returns, so joining a flagged thread waits at most
        // for the lambda's last step.
        task();
        *done = true;
    });
    std::lock_guard lock(m_mutex);
    m_workers.push_back({std::move(thread), std::move(done)});
}

void WorkerThreads::joinFinished() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerThreads::joinAll() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        // Joining happens after the lock is released, so a start meanwhile adds to a fresh list,
        // which is not waited for here.
        workers.swap(m_workers);
    }
    for (Worker& worker : workers) {
        worker.thread.join();
    }
}

} // namespace tastoria
