/*
 * Filters an entry snapshot for bound keys whose note, shifted by the transposition, equals pitch,
 * and returns their list positions.
 */
#include "keyboard/keys_sounding.h"

namespace tastoria {

std::vector<std::size_t> keysSounding(int pitch, const std::vector<KeyMapEntry>& entries,
                                      int transposition) {
    std::vector<std::size_t> positions;
    for (const KeyMapEntry& entry : entries) {
        if (entry.note && *entry.note + transposition == pitch) {
            positions.push_back(entry.position);
        }
    }
    return positions;
}

} // namespace tastoria
