#pragma once

#include <string>

// Where the program's files live.
// - program directory: where the executables are;
// - resources: resources/ beside the executables (a build tree or an unpacked release: the
//   portable layout), else share/tastoria/ beside their bin/ (an installed program);
// - data directory (User.ini, dat/, vkb/, Downloads/, Update/, Update.ini, soundfonts/):
//   $TASTORIA_HOME when set; otherwise the program directory when it is a portable layout and
//   writable (a folder unpacked from an archive is used in place); otherwise
//   $XDG_DATA_HOME/Tastoria (~/.local/share/Tastoria). An installed program never writes beside
//   its executables, even when run by a user who may. The data directory is created on first use.
// Paths are built with "/" and never end in "/".
namespace tastoria {

std::string programDirectory();
std::string resourcesDirectory();
std::string dataDirectory();

// dataDirectory() + "/" + relative, for the design's "\User.ini", "\dat\", "\vkb\" and so on.
std::string dataPath(const std::string& relative);
std::string userIniPath(); // dataPath("User.ini")

// True when dir is a portable layout (resources/ beside the programs) that the user may write:
// such a program directory keeps its data in place and takes update archives over itself. An
// installed program is updated by the package manager that installed it instead.
bool isWritablePortableLayout(const std::string& dir);

// Creates a folder and its parents; true when it exists afterwards.
bool ensureDirectory(const std::string& path);

} // namespace tastoria
