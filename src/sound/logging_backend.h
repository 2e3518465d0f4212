#pragma once

#include "sound/midi_backend.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace tastoria {

// Passes every message on to an inner backend and appends a line to a log file:
// "<whole milliseconds since the device was opened> <packed message as 8 uppercase hex digits>",
// flushed per line, so tests and users see exactly what was sent (TASTORIA_MIDI_LOG=FILE).
// A log file that cannot be opened is ignored; the inner backend's result is returned.
class LoggingBackend : public MidiBackend {
public:
    LoggingBackend(std::unique_ptr<MidiBackend> inner, const std::string& logPath);
    ~LoggingBackend() override;

    bool sendShortMessage(std::uint32_t packed) override;

private:
    std::unique_ptr<MidiBackend> m_inner;
    std::FILE* m_log = nullptr;
    std::chrono::steady_clock::time_point m_opened;
};

} // namespace tastoria
