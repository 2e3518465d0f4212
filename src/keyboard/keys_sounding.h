#pragma once

#include "keyboard/key_map.h"

#include <vector>

namespace tastoria {

// The list positions of the keys that sound pitch: bound keys whose note plus transposition (the
// semitones in force, octave shift included) is pitch, in list order. Empty when no key reaches
// it.
std::vector<std::size_t> keysSounding(int pitch, const std::vector<KeyMapEntry>& entries,
                                      int transposition);

} // namespace tastoria
