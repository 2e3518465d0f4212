/*
 * Lists one folder's files or sub-folders and orders them by their ASCII-lowercased names, with
 * ties broken by path bytes, and finds or strips the ".vkb" mark in file names with letter case
 * ignored. Each entry keeps the raw name bytes in its path and a GBK form of the name from
 * utf8ToGbk.
 */
#include "library/score_folder.h"

#include "text/gbk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tastoria {
namespace {

constexpr std::string_view kScoreMark = ".vkb";

enum class EntryKind { Files, Folders };

std::vector<FolderEntry> listEntries(const std::string& folder, EntryKind kind) {
    struct Named {
        std::string lowered;
        FolderEntry entry;
    };
    std::vector<Named> found;
    std::error_code error;
    // An error opening the folder ends the loop before its first entry, so the result is empty; an
    // error while stepping ends it early, and the entries found so far are still sorted and
    // returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        // When the kind cannot be read, is_directory reports false, so such an entry is listed
        // among the files.
        const bool isFolder = it->is_directory(kindError);
        if (isFolder != (kind == EntryKind::Folders)) {
            continue;
        }
        std::string name = it->path().filename().string();
        std::string lowered = asciiLower(name);
        found.push_back({std::move(lowered), {folder + "/" + name, utf8ToGbk(name)}});
    }
    // Names that lowercase alike, such as "B" and "b", keep a fixed order: the paths share the
    // folder prefix, so "B" sorts first by its byte.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        if (a.lowered != b.lowered) {
            return a.lowered < b.lowered;
        }
        return a.entry.path < b.entry.path;
    });
    std::vector<FolderEntry> entries;
    entries.reserve(found.size());
    for (Named& named : found) {
        entries.push_back(std::move(named.entry));
    }
    return entries;
}

} // namespace

std::vector<FolderEntry> listFilesOf(const std::string& folder) {
    return listEntries(folder, EntryKind::Files);
}

std::vector<FolderEntry> listFoldersOf(const std::string& folder) {
    return listEntries(folder, EntryKind::Folders);
}

std::string scoreNameOf(std::string_view fileName) {
    // One pass, as a text replacement does: "a.v.vkbkb" keeps the ".vkb" the removal makes.
    std::string name;
    std::string_view rest = fileName;
    // Each search resumes after the mark just removed, so text the removal joins is never searched
    // again.
    for (std::size_t at = findIgnoringCase(rest, kScoreMark); at != std::string_view::npos;
         at = findIgnoringCase(rest, kScoreMark)) {
        name += rest.substr(0, at);
        rest.remove_prefix(at + kScoreMark.size());
    }
    name += rest;
    return name;
}

bool hasScoreMark(std::string_view fileName) {
    return findIgnoringCase(fileName, kScoreMark) != std::string_view::npos;
}

} // namespace tastoria
