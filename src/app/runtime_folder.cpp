/*
 * Chooses a per-user folder for lock and socket files by trying candidates in turn. It also turns
 * arbitrary object names into file names inside it.
 */
#include "app/runtime_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {
namespace {

bool isPrivateFolder(const std::string& dir) {
    struct stat st {};
    // lstat does not follow links, so a symlink standing in for the folder fails S_ISDIR and is
    // refused.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) {
        return runtime;
    }
    // mkdir's result is ignored: a folder that already exists is fine, and the ownership and mode
    // check decides.
    std::string dir = "/tmp/tastoria-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    if (isPrivateFolder(dir)) {
        return dir;
    }
    const char* home = std::getenv("HOME");
    dir = std::string(home != nullptr && home[0] == '/' ? home : "/") + "/.tastoria-run";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string runtimeFileBase(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    std::string readable;
    for (char c : name) {
        // The FNV-1a hash covers every byte, even past the 40 readable characters kept, so long
        // names that share a prefix still differ.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-';
        if (readable.size() < 40) {
            readable += plain ? c : '_';
        }
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return readable + "-" + hex;
}

} // namespace tastoria
