#include "app/note_events_json.h"

#include <charconv>

namespace tastoria {
namespace {

void appendNumber(std::string& out, double value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendNumber(std::string& out, unsigned value) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace

std::string noteEventsJson(const ScoreTrace& trace) {
    std::string json;
    json.reserve(32 + trace.messages.size() * 20);
    json += "{\"endMs\":";
    appendNumber(json, trace.endMs);
    json += ",\"events\":[";
    bool first = true;
    for (const TimedMessage& message : trace.messages) {
        json += first ? "[" : ",[";
        first = false;
        appendNumber(json, message.ms);
        for (int shift = 0; shift < 24; shift += 8) {
            json += ',';
            appendNumber(json, (message.packed >> shift) & 0xFFu);
        }
        json += ']';
    }
    json += "]}";
    return json;
}

} // namespace tastoria
