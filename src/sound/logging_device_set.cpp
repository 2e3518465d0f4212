/*
 * Forwards the device count and names to the inner set, and wraps each backend it opens in a
 * LoggingBackend appending to the same log path.
 */
#include "sound/logging_device_set.h"

#include "sound/logging_backend.h"

namespace tastoria {

LoggingDeviceSet::LoggingDeviceSet(std::shared_ptr<MidiDeviceSet> inner, std::string logPath)
    : m_inner(std::move(inner)), m_logPath(std::move(logPath)) {}

int LoggingDeviceSet::deviceCount() {
    return m_inner->deviceCount();
}

std::optional<std::string> LoggingDeviceSet::deviceName(int id) {
    return m_inner->deviceName(id);
}

std::unique_ptr<MidiBackend> LoggingDeviceSet::openDevice(int id) {
    std::unique_ptr<MidiBackend> backend = m_inner->openDevice(id);
    // A device that fails to open yields a bare nullptr, so no LoggingBackend, and no log file
    // handle, is made for it.
    if (!backend) {
        return nullptr;
    }
    return std::make_unique<LoggingBackend>(std::move(backend), m_logPath);
}

} // namespace tastoria
