#pragma once

#include <string>

namespace tastoria {

// One line of an instrument or percussion table: the number written at the start of the line,
// the third word (English name) and the second word (the name shown to the user), GBK text.
struct InstrumentEntry {
    int number = 0;
    std::string englishName;
    std::string displayName;

    bool operator==(const InstrumentEntry&) const = default;
};

} // namespace tastoria
