#pragma once

#include <chrono>
#include <functional>

namespace tastoria {

// Shutdown's wait for the workers: runs stop (stop requests followed by joins) on a helper
// thread and waits at most bound for it to return. True when it returned in time.
//
// False means a worker did not end in time and may still touch what stop was to protect. The
// helper thread is then left running with stop, so the caller must end the process at once,
// without destroying anything stop uses, after making sure nothing can sound (closing the MIDI
// device refuses every later message).
bool stopWithin(std::chrono::milliseconds bound, std::function<void()> stop);

} // namespace tastoria
