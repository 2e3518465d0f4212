#pragma once

#include <string>

namespace tastoria {

// Appends a number as JSON text: the shortest digits that read back as the same value, and a
// negative zero as "0". For the JSON the engine writes by hand (results, note events).
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(std::string& out, unsigned value);

} // namespace tastoria
