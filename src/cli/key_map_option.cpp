/*
 * Gives the key entries a command imports or plays with: a KeyMap built without settings or
 * default definition files, with one definition file applied over it when a path is given.
 */
#include "cli/key_map_option.h"

#include "text/file_bytes.h"
#include "text/gbk.h"

#include <atomic>

namespace tastoria::cli {

std::optional<std::vector<KeyMapEntry>> keyMapWithFile(const std::string& path,
                                                       std::string& error) {
    const std::atomic<bool> quitting{false};
    // No settings file and no default definition file: nothing is remembered or re-applied.
    KeyMap keyMap(KeyMapFiles{}, quitting);
    if (!path.empty()) {
        // Read first only to tell an unreadable path apart from a refused definition.
        if (!readFileBytes(path)) {
            error = "cannot read the key-map file " + path;
            return std::nullopt;
        }
        DefinitionFileResult applied = keyMap.applyDefinitionFile(path);
        if (!applied.ok) {
            error = "the key-map file " + path + " was refused: " + gbkToUtf8(applied.message);
            return std::nullopt;
        }
    }
    return keyMap.entries();
}

} // namespace tastoria::cli
