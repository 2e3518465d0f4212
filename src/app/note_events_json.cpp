/*
 * Builds the JSON by appending text, one four-number array per message, after a reserve that
 * allows about 20 characters per event.
 */
#include "app/note_events_json.h"

#include "text/json_number.h"

namespace tastoria {

std::string noteEventsJson(const ScoreTrace& trace) {
    std::string json;
    json.reserve(32 + trace.messages.size() * 20);
    json += "{\"endMs\":";
    appendJsonNumber(json, trace.endMs);
    json += ",\"events\":[";
    bool first = true;
    for (const TimedMessage& message : trace.messages) {
        json += first ? "[" : ",[";
        first = false;
        appendJsonNumber(json, message.ms);
        // Bytes go low first: packed 0x7F3C90 gives 144, 60, 127; the top byte is dropped.
        for (int shift = 0; shift < 24; shift += 8) {
            json += ',';
            appendJsonNumber(json, (message.packed >> shift) & 0xFFu);
        }
        json += ']';
    }
    json += "]}";
    return json;
}

} // namespace tastoria
