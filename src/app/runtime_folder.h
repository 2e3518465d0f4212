#pragma once

#include <string>

// Where the programs keep the per-user files that stand for named locks and sockets.
namespace tastoria {

// A private folder of this user for lock and socket files: $XDG_RUNTIME_DIR, else a folder of
// our own in /tmp, else one in the home folder. A folder that someone else owns or can enter is
// never used: whoever can place a lock or a socket there could keep a program from starting or
// receive what is handed over.
std::string privateRuntimeFolder();

// A file name (without extension) for a named object: its readable letters kept, and a hash so
// that names which differ only in the replaced characters stay apart.
std::string runtimeFileBase(const std::string& name);

} // namespace tastoria
