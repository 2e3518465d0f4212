#pragma once

#include "app/app_state.h"

#include <filesystem>
#include <string>

namespace tastoria {

// The data directory of a program state: the folder that holds its dat/ folder of key maps, so a
// window made with key-map files of its own (tests, benches) keeps its vkb/ and Downloads/
// beside them. A file-system path.
inline std::string dataFolderOf(const AppState& state) {
    return std::filesystem::path(state.keyMap.files().defaultDefinitionFile)
        .parent_path()
        .parent_path()
        .string();
}

} // namespace tastoria
