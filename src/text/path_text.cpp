/*
 * Converts paths to and from GBK setting text, keeping a path's own bytes whenever a GBK round
 * trip would change them.
 */
#include "text/path_text.h"

#include "text/gbk.h"

#include <sys/stat.h>

namespace tastoria {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::string pathToSettingText(const std::string& path) {
    std::string gbkPath = utf8ToGbk(path);
    // A "?" put in for a character GBK lacks makes the round trip differ, so path is kept as it
    // is.
    return gbkToUtf8(gbkPath) == path ? gbkPath : path;
}

std::string pathFromSettingText(const std::string& text) {
    std::string path = gbkToUtf8(text);
    if (path != text && !exists(path) && exists(text)) {
        return text;
    }
    return path;
}

} // namespace tastoria
