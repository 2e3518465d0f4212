#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and safe whole-file writes. Paths are file-system paths (UTF-8 on Linux).
namespace tastoria {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::string& path);

// Writes bytes to a temporary file in the same folder, flushes it to disk and renames it over
// path, so a crash or a full disk never leaves a half-written file. On failure the old file is
// untouched and false is returned. The folder must exist. A file that exists keeps its
// permissions; when path is a symbolic link, the file it points to is replaced.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

bool fileExists(const std::string& path);

} // namespace tastoria
