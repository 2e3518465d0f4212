#pragma once

#include <string>
#include <string_view>
#include <vector>

// The folders of score files as the library and the favourites read them.
//
// A listing is the same on every machine: entries come in ascending order of their names with
// letter case ignored (ties in byte order), as the score folders are listed on the platform the
// files come from. File names on disk are UTF-8; every entry also carries its name in GBK, the
// engine's text, where a byte sequence GBK cannot hold (or one that is not UTF-8) reads as "?".
// Such an entry is still listed and still reached through its path, which keeps the name's own
// bytes.
namespace tastoria {

struct FolderEntry {
    std::string path; // folder + "/" + the name's own bytes
    std::string name; // the name in GBK
};

// The entries of folder that are not folders themselves (regular files, links to them, and any
// other kind of file the folder holds); nothing when folder cannot be read.
std::vector<FolderEntry> listFilesOf(const std::string& folder);

// The sub-folders of folder, "." and ".." left out; nothing when folder cannot be read.
std::vector<FolderEntry> listFoldersOf(const std::string& folder);

// A score's name from its file name: every ".vkb" removed, in any letter case ("x.VKB" is "x",
// "a.vkb.bak" is "a.bak"). GBK.
std::string scoreNameOf(std::string_view fileName);

// Whether a file name marks a score file: it contains ".vkb" in any letter case.
bool hasScoreMark(std::string_view fileName);

} // namespace tastoria
