/*
 * Runs a stop function on a helper thread and waits on a condition variable for it, up to a
 * deadline.
 */
#include "app/bounded_stop.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tastoria {

bool stopWithin(std::chrono::milliseconds bound, std::function<void()> stop) {
    // Shared with the helper, which may outlive this call.
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    // The state is shared rather than kept on this stack, so a helper that finishes after the wait
    // has ended still writes into live memory.
    auto state = std::make_shared<Done>();
    std::thread helper([state, stop = std::move(stop)] {
        stop();
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->changed.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock lock(state->mutex);
        inTime = state->changed.wait_for(lock, bound, [&] { return state->done; });
    }
    if (inTime) {
        helper.join();
    } else {
        // Joining here would block past the bound.
        helper.detach();
    }
    return inTime;
}

} // namespace tastoria
