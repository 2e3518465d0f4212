#pragma once

#include "net/trusted_release_keys.h"
#include "updater/update_archive.h"

#include <string>
#include <string_view>

// The updater's work, without its window.
namespace tastoria {

struct UpdaterFolders {
    std::string program; // where the programs are: the archive is unpacked over it
    std::string data;    // the data directory: Update/temp.zip, its signature and User.ini
};

// How an update ended.
struct UpdateOutcome {
    enum class Result {
        Updated,   // every file of the archive is in place
        NoArchive, // there was nothing to apply
        Refused,   // the signature check failed: nothing was changed
        Failed,    // the archive could not be applied: see unpack (unchanged, or files kept)
    };
    Result result = Result::NoArchive;
    SignatureCheck signature;
    UnpackReport unpack;
};

// The name of the lock that keeps two updaters for the same program apart (GBK):
// "Korlavet免费软件研发团队." + the first argument.
std::string updaterLockName(std::string_view firstArgument);

// Applies the data directory's "Update/temp.zip" over the program folder, all or nothing, once
// it has been checked against "Update/temp.zip.minisig" with the keys the program folder trusts
// (resources/release-keys/): the archive is read once, and the bytes checked are the bytes
// unpacked, so an archive swapped since the program checked it is refused too. Only when every
// file is in place is the key "升级替换" written (empty value) in section "初始化" of the data
// directory's User.ini. The archive and its signature stay.
UpdateOutcome applyUpdate(const UpdaterFolders& folders);

// The main program the updater starts when it is done.
std::string mainProgramPath(const std::string& programFolder);

} // namespace tastoria
