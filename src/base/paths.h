#pragma once

#include <string>

// Where the program's files live.
// - program directory: where the executables and the shipped resources/ are;
// - data directory (User.ini, dat/, vkb/, Downloads/, Update/, Update.ini, soundfonts/):
//   $TASTORIA_HOME when set; otherwise the program directory when it is writable (a folder
//   unpacked from an archive is used in place); otherwise $XDG_DATA_HOME/Tastoria
//   (~/.local/share/Tastoria). The data directory is created on first use.
// Paths are built with "/" and never end in "/".
namespace tastoria {

std::string programDirectory();
std::string resourcesDirectory(); // programDirectory() + "/resources"
std::string dataDirectory();

// dataDirectory() + "/" + relative, for the design's "\User.ini", "\dat\", "\vkb\" and so on.
std::string dataPath(const std::string& relative);
std::string userIniPath(); // dataPath("User.ini")

// Creates a folder and its parents; true when it exists afterwards.
bool ensureDirectory(const std::string& path);

} // namespace tastoria
