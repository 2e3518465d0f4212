#pragma once

#include <string>

// File-system paths kept in the GBK settings and definition files (the remembered key-map file,
// for one). A path is UTF-8 on this system; GBK cannot hold every character a path may have
// ("/home/søren", "/home/josé-muñoz"), and a path that came back with "?" in place of such a
// character would name no file, so that path is kept with its own bytes instead.
namespace tastoria {

// The GBK form of path when GBK holds every character of it; otherwise path's own bytes.
std::string pathToSettingText(const std::string& path);

// The path a setting names: its GBK reading, unless only the text's own bytes name an existing
// file (a path that pathToSettingText kept as it stood).
std::string pathFromSettingText(const std::string& text);

} // namespace tastoria
