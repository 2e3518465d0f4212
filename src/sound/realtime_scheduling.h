#pragma once

#include <string>

// Real-time scheduling for the thread that renders the live synth's sound. A period of a few
// milliseconds leaves no room for a thread that waits behind a compiler or a browser: at
// real-time priority the renderer runs as soon as the sound server asks for its next period.
namespace tastoria {

struct RealtimeOutcome {
    bool granted = false;
    // How it was granted ("RLIMIT_RTPRIO" or "rtkit"), or why not, in words for the log.
    std::string detail;
};

// The priority asked for: above ordinary threads and the sound server's own helpers, below a
// JACK server's, which sets its own thread's priority.
constexpr int kSynthThreadPriority = 10;

// Puts the calling thread under SCHED_FIFO (reset on fork) at kSynthThreadPriority or the
// highest priority the system allows below it. Tried in turn: directly, as RLIMIT_RTPRIO (or
// the right to change priorities) allows; then through rtkit (org.freedesktop.RealtimeKit1 on
// the system bus), after lowering RLIMIT_RTTIME to the bound rtkit demands. Waits at most half
// a second for rtkit. Call it on the thread itself, before it starts rendering.
RealtimeOutcome requestRealtimeScheduling();

// Writes one line to standard error (the program's log) saying that the synth thread runs
// without real-time scheduling and why, the first time it is called in the process; later
// calls write nothing.
void reportNoRealtimeOnce(const std::string& detail);

// The same line, for tests and the log writer: "tastoria: the synth thread runs without
// real-time scheduling (DETAIL); under heavy load its sound may break up".
std::string noRealtimeLogLine(const std::string& detail);

} // namespace tastoria
