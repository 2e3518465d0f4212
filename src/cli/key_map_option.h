#pragma once

#include "keyboard/key_map.h"

#include <optional>
#include <string>
#include <vector>

namespace tastoria::cli {

// The key map of a command's --keymap option: the built-in map, with the notes of the
// definition file (.vmi) at path set over it when path is not empty. Reads nothing else and
// writes nothing. nullopt, with error saying why, when the file cannot be read or is refused.
std::optional<std::vector<KeyMapEntry>> keyMapWithFile(const std::string& path, std::string& error);

} // namespace tastoria::cli
