/*
 * Wraps a MIDI backend so that each message is forwarded first and then logged with the whole
 * milliseconds since construction.
 */
#include "sound/logging_backend.h"

#include <cinttypes>

namespace tastoria {

// Mode "a" appends. A failed open leaves m_log null, which turns logging off.
LoggingBackend::LoggingBackend(std::unique_ptr<MidiBackend> inner, const std::string& logPath)
    : m_inner(std::move(inner)), m_log(std::fopen(logPath.c_str(), "ae")),
      m_opened(std::chrono::steady_clock::now()) {}

LoggingBackend::~LoggingBackend() {
    if (m_log != nullptr) {
        std::fclose(m_log);
    }
}

bool LoggingBackend::sendShortMessage(std::uint32_t packed) {
    bool ok = m_inner->sendShortMessage(packed);
    if (m_log != nullptr) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - m_opened)
                      .count();
        // For example, 1500 ms and 0x00403C90 write "1500 00403C90". The line is written whether
        // or not the inner backend accepted the message.
        std::fprintf(m_log, "%lld %08" PRIX32 "\n", static_cast<long long>(ms), packed);
        std::fflush(m_log);
    }
    return ok;
}

} // namespace tastoria
