/*
 * Puts the calling thread under SCHED_FIFO, first directly and then through rtkit over the system
 * D-Bus. requestRealtimeScheduling tries kSynthThreadPriority, then the RLIMIT_RTPRIO soft limit.
 * Only when both fail does askRtkit open a private system-bus connection, read rtkit's two limits,
 * lower RLIMIT_RTTIME to rtkit's bound and ask rtkit to raise this thread by its kernel id. The
 * small RAII types close the connection, unref messages and free the D-Bus error on every return
 * path. reportNoRealtimeOnce prints a refusal at most once per process.
 */
#include "sound/realtime_scheduling.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dbus/dbus.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tastoria {
namespace {

constexpr const char* kRtkitService = "org.freedesktop.RealtimeKit1";
constexpr const char* kRtkitPath = "/org/freedesktop/RealtimeKit1";
constexpr int kRtkitTimeoutMs = 500;

// Thread id 0 means the calling thread. SCHED_RESET_ON_FORK makes a child forked from this thread
// start under the normal policy. Returns false, with errno set, when the kernel refuses.
bool setFifo(int priority) {
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

// A connection from dbus_bus_get_private must be closed before its last reference is dropped, so
// the deleter does both, in that order.
struct ConnectionCloser {
    void operator()(DBusConnection* bus) const {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Holds one DBusError for a whole exchange. text() falls back to "no reply" when a step failed
// without setting the error, for example a reply that held no variant.
class Error {
public:
    Error() { dbus_error_init(&m_error); }
    ~Error() { dbus_error_free(&m_error); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    DBusError* get() { return &m_error; }
    std::string text() const {
        return dbus_error_is_set(&m_error) ? std::string(m_error.message) : std::string("no reply");
    }

private:
    DBusError m_error;
};

// Blocks for at most kRtkitTimeoutMs (half a second). A null Message means failure: a timeout or
// an error reply. The request is released when this returns.
Message call(DBusConnection* bus, Message request, Error& error) {
    return Message(dbus_connection_send_with_reply_and_block(bus, request.get(), kRtkitTimeoutMs,
                                                             error.get()));
}

// An integer property of rtkit (it answers "i" or "x").
std::optional<long long> rtkitProperty(DBusConnection* bus, const char* name, Error& error) {
    // Uses the standard Properties.Get(interface, name) call, whose reply carries one variant.
    Message request(dbus_message_new_method_call(kRtkitService, kRtkitPath,
                                                 "org.freedesktop.DBus.Properties", "Get"));
    const char* interface = kRtkitService;
    dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    Message reply = call(bus, std::move(request), error);
    if (!reply) {
        return std::nullopt;
    }
    DBusMessageIter iter;
    DBusMessageIter variant;
    if (!dbus_message_iter_init(reply.get(), &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
        return std::nullopt;
    }
    dbus_message_iter_recurse(&iter, &variant);
    // Either width is accepted; an int32 widens to long long.
    switch (dbus_message_iter_get_arg_type(&variant)) {
    case DBUS_TYPE_INT32: {
        dbus_int32_t value = 0;
        dbus_message_iter_get_basic(&variant, &value);
        return value;
    }
    case DBUS_TYPE_INT64: {
        dbus_int64_t value = 0;
        dbus_message_iter_get_basic(&variant, &value);
        return value;
    }
    default:
        return std::nullopt;
    }
}

// rtkit grants real-time scheduling only to a process whose RLIMIT_RTTIME (the processor time a
// real-time thread may take without blocking) is within its bound.
RealtimeOutcome askRtkit() {
    // Makes libdbus thread-aware before this thread opens a connection.
    dbus_threads_init_default();
    Error error;
    // A private connection, so closing it cannot touch a shared system-bus connection used
    // elsewhere in the process.
    Connection bus(dbus_bus_get_private(DBUS_BUS_SYSTEM, error.get()));
    if (!bus) {
        return {false, "no system bus for rtkit: " + error.text()};
    }
    // Otherwise libdbus would end the whole process if the bus went away.
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    const std::optional<long long> maxPriority =
        rtkitProperty(bus.get(), "MaxRealtimePriority", error);
    const std::optional<long long> maxRtTime = rtkitProperty(bus.get(), "RTTimeUSecMax", error);
    // A maximum priority below 1 leaves no real-time priority to ask for.
    if (!maxPriority || !maxRtTime || *maxPriority < 1) {
        return {false, "rtkit did not answer: " + error.text()};
    }
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    const auto bound = static_cast<rlim_t>(*maxRtTime);
    // rtkit refuses a process whose hard limit is unlimited or above RTTimeUSecMax, so both limits
    // come down to the bound. Example: with no limit and a bound of 200000 µs, soft and hard both
    // become 200000. A hard limit already within the bound is left as it is.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > bound) {
        limit.rlim_cur = std::min(limit.rlim_cur, bound);
        limit.rlim_max = bound;
        setrlimit(RLIMIT_RTTIME, &limit);
    }

    Message request(dbus_message_new_method_call(kRtkitService, kRtkitPath, kRtkitService,
                                                 "MakeThreadRealtime"));
    // rtkit identifies the thread by its kernel thread id, so this must run on the thread being
    // raised.
    const dbus_uint64_t thread = static_cast<dbus_uint64_t>(gettid());
    // Capped by rtkit's maximum: a maximum of 20 gives 10, a maximum of 5 gives 5.
    const dbus_uint32_t priority =
        static_cast<dbus_uint32_t>(std::min<long long>(kSynthThreadPriority, *maxPriority));
    dbus_message_append_args(request.get(), DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32,
                             &priority, DBUS_TYPE_INVALID);
    // A null reply, from a timeout or an error reply, counts as a refusal.
    if (!call(bus.get(), std::move(request), error)) {
        return {false, "rtkit refused: " + error.text()};
    }
    return {true, "rtkit"};
}

} // namespace

RealtimeOutcome requestRealtimeScheduling() {
    // Succeeds when RLIMIT_RTPRIO is at least kSynthThreadPriority or the process may change
    // priorities.
    if (setFifo(kSynthThreadPriority)) {
        return {true, "RLIMIT_RTPRIO"};
    }
    // Saved at once, because getrlimit and the retry may overwrite errno.
    const int refusal = errno;
    rlimit limit{};
    // An infinite soft limit, or a failed getrlimit, means the first refusal had another cause, so
    // no retry at a lower priority is made.
    const bool limited = getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    // Retries at the soft limit itself: a soft limit of 5 retries at priority 5, and a limit of 0
    // skips the retry.
    if (limited && limit.rlim_cur >= 1 && setFifo(static_cast<int>(limit.rlim_cur))) {
        return {true, "RLIMIT_RTPRIO"};
    }
    // The direct refusal is placed before rtkit's reason only if rtkit also refuses, e.g.
    // "RLIMIT_RTPRIO is 0 (Operation not permitted); rtkit refused: …".
    const std::string direct = "RLIMIT_RTPRIO is " +
                               (limited ? std::to_string(limit.rlim_cur) : std::string("unset")) +
                               " (" + std::strerror(refusal) + ")";
    RealtimeOutcome rtkit = askRtkit();
    if (!rtkit.granted) {
        rtkit.detail = direct + "; " + rtkit.detail;
    }
    return rtkit;
}

std::string noRealtimeLogLine(const std::string& detail) {
    return "tastoria: the synth thread runs without real-time scheduling (" + detail +
           "); under heavy load its sound may break up";
}

void reportNoRealtimeOnce(const std::string& detail) {
    // exchange lets only the first caller across all threads print the line.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        std::fprintf(stderr, "%s\n", noRealtimeLogLine(detail).c_str());
    }
}

} // namespace tastoria
