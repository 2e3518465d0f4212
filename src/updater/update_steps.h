#pragma once

#include "updater/update_archive.h"

#include <string>
#include <string_view>

// The updater's work, without its window.
namespace tastoria {

struct UpdaterFolders {
    std::string program; // where the programs are: the archive is unpacked over it
    std::string data;    // the data directory: Update/temp.zip and User.ini
};

// The name of the lock that keeps two updaters for the same program apart (GBK):
// "Korlavet免费软件研发团队." + the first argument.
std::string updaterLockName(std::string_view firstArgument);

// Unpacks the data directory's "Update/temp.zip" over the program folder (nothing when there
// is no archive), then writes the key "升级替换" with an empty value in section "初始化" of the
// data directory's User.ini, whatever the unpacking did. The archive stays.
UnpackReport applyUpdate(const UpdaterFolders& folders);

// The main program the updater starts when it is done.
std::string mainProgramPath(const std::string& programFolder);

} // namespace tastoria
