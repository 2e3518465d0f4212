/*
 * Finds the program, resources and data directories from the executable's location and from
 * environment variables, working them out again on each call. resourcesDirectory and dataDirectory
 * both start from programDirectory, which reads the /proc/self/exe link. A resources folder beside
 * the executable decides between the portable and installed layouts. dataDirectory also creates
 * the folder it returns.
 */
#include "base/paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {
namespace {

std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A path without a slash has "." as its parent, and "/x" has "/". For example, "/opt/t/bin/t"
    // gives "/opt/t/bin".
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string withoutTrailingSlash(std::string path) {
    // Stops at one character, so the root "/" is kept; "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string xdgDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, because the XDG base directory rules accept
    // only absolute paths there.
    if (xdg != nullptr && xdg[0] == '/') {
        return withoutTrailingSlash(xdg);
    }
    const char* home = std::getenv("HOME");
    // When HOME is unset or empty, /tmp stands in for it.
    return withoutTrailingSlash(home != nullptr && home[0] != '\0' ? home : "/tmp") +
           "/.local/share";
}

} // namespace

std::string programDirectory() {
    char buffer[4096];
    // readlink neither adds a terminator nor reports truncation, so one byte is held back for the
    // terminator added below. A failure gives ".".
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return ".";
    }
    buffer[n] = '\0';
    return parentOf(buffer);
}

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPortableLayout(const std::string& program) { return isDirectory(program + "/resources"); }

} // namespace

std::string resourcesDirectory() {
    const std::string program = programDirectory();
    if (isPortableLayout(program)) {
        return program + "/resources";
    }
    // Installed layout: the program directory "/usr/bin" gives "/usr/share/tastoria".
    if (std::string installed = parentOf(program) + "/share/tastoria"; isDirectory(installed)) {
        return installed;
    }
    // When neither folder exists, the portable path is still returned, so callers always get a
    // path.
    return program + "/resources";
}

std::string dataDirectory() {
    std::string dir;
    const char* home = std::getenv("TASTORIA_HOME");
    if (home != nullptr && home[0] != '\0') {
        dir = withoutTrailingSlash(home);
    } else if (std::string program = programDirectory(); isWritablePortableLayout(program)) {
        dir = program;
    } else {
        dir = xdgDataHome() + "/Tastoria";
    }
    // The result of ensureDirectory is not checked; the path is returned even when it could not be
    // created.
    ensureDirectory(dir);
    return dir;
}

bool isWritablePortableLayout(const std::string& dir) {
    return isPortableLayout(dir) && ::access(dir.c_str(), W_OK) == 0;
}

std::string dataPath(const std::string& relative) { return dataDirectory() + "/" + relative; }

std::string userIniPath() { return dataPath("User.ini"); }

bool ensureDirectory(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    std::string parent = parentOf(path);
    // The recursion ends at "/" and ".", whose parent is themselves. Parents are created first, so
    // a deep path is built top-down.
    if (parent != path && !ensureDirectory(parent)) {
        return false;
    }
    // EEXIST covers a folder made by another process between the stat and the mkdir. The mode 0777
    // is reduced by the process umask.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace tastoria
