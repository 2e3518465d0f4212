/*
 * Registers the score file type with the freedesktop desktop. It writes a shared-mime-info
 * package, a desktop entry, a mimeapps.list default and, when the icon is a square PNG, a themed
 * type icon under the user's data and config folders, then runs the database tools that are
 * installed. isRegistered reads the same places back: it maps the extension to a MIME type through
 * packages and globs2, maps the type to a desktop entry through mimeapps.list lists and then the
 * entries' MimeType keys, and checks that the entry's Exec program exists. Folders fixes every
 * searched root once, from the XDG variables.
 */
#include "app/file_association.h"

#include "base/paths.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/markup_escape.h"
#include "text/split.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// environ is handed to posix_spawn, so the helper tools see this process's environment.
extern char** environ;

namespace tastoria {
namespace {

// The file name doubles as the desktop id. It is written both as the entry file and as the default
// in mimeapps.list.
constexpr const char* kDesktopEntryName = "tastoria.desktop";

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // Only absolute values count. An unset, empty or relative value, such as XDG_DATA_HOME=data,
    // gives the fallback.
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

// Returns the full paths of the entries whose names end with suffix and are longer than it, sorted
// so the search order does not depend on readdir. A folder that cannot be opened gives an empty
// list.
std::vector<std::string> filesIn(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            std::string name = entry->d_name;
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                files.push_back(dir + "/" + name);
            }
        }
        ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string line : splitText(text, "\n")) {
        // Dropping a trailing CR lets files with CRLF line ends compare like LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(std::move(line));
    }
    return out;
}

// The value of key in [group] of a desktop-style key file, or "" when absent.
std::string keyFileValue(const std::string& text, const std::string& group,
                         const std::string& key) {
    bool inGroup = false;
    for (const std::string& line : lines(text)) {
        if (!line.empty() && line.front() == '[') {
            // Every header line switches inGroup, so a group that appears twice is searched in
            // both places.
            inGroup = line == "[" + group + "]";
        } else if (inGroup && line.compare(0, key.size() + 1, key + "=") == 0) {
            // Matching key plus '=' keeps "MimeTypes=" from answering for MimeType. No spaces are
            // allowed around '=', and the first matching line wins.
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// Extracts the attribute value attr="..." starting the search at pos.
std::string attribute(const std::string& text, std::size_t pos, const std::string& attr) {
    std::size_t at = text.find(attr + "=\"", pos);
    if (at == std::string::npos) {
        return {};
    }
    // Skips the name, '=' and the opening quote. For pattern="*.vkb" that is 7 + 2 characters,
    // which lands on '*'.
    at += attr.size() + 2;
    std::size_t end = text.find('"', at);
    return end == std::string::npos ? std::string{} : text.substr(at, end - at);
}

std::vector<std::string> searchPath() {
    const char* path = std::getenv("PATH");
    // An unset PATH searches /usr/bin and then /bin.
    return splitText(path != nullptr ? path : "/usr/bin:/bin", ":");
}

bool isExecutableFile(const std::string& path) {
    // A name containing a slash is checked as given. A bare name is looked for in each non-empty
    // PATH folder.
    if (path.find('/') != std::string::npos) {
        return fileExists(path);
    }
    for (const std::string& dir : searchPath()) {
        if (!dir.empty() && fileExists(dir + "/" + path)) {
            return true;
        }
    }
    return false;
}

std::string runningExecutable() {
    char buffer[4096];
    // readlink adds no terminating zero, so the returned length builds the string. A failure or an
    // empty result gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string{};
}

void runIfInstalled(const std::string& program, const std::string& argument) {
    for (const std::string& dir : searchPath()) {
        std::string path = dir + "/" + program;
        // Only the first PATH folder holding an executable of that name is used, and the program
        // is waited for. A program that is not installed is skipped without a word.
        if (dir.empty() || ::access(path.c_str(), X_OK) != 0) {
            continue;
        }
        // posix_spawn takes non-const char pointers, hence the cast; the list ends with a null
        // pointer.
        char* argv[] = {path.data(), const_cast<char*>(argument.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        // Returns even when spawning failed, so later PATH folders are not tried.
        return;
    }
}

// Descriptions and extensions go into XML text and attributes, so markup characters are escaped
// first.
std::string xmlEscape(const std::string& text) {
    std::string out;
    appendMarkupEscaped(out, text);
    return out;
}

// Sets "<mimeType>=<entry>" in [Default Applications] of a mimeapps.list, keeping other lines.
std::string withDefaultApplication(const std::string& list, const std::string& mimeType,
                                   const std::string& entry) {
    const std::string group = "[Default Applications]";
    const std::string assignment = mimeType + "=" + entry;
    std::vector<std::string> out;
    bool inGroup = false;
    bool groupSeen = false;
    bool written = false;
    for (const std::string& line : lines(list)) {
        if (!line.empty() && line.front() == '[') {
            // Leaving the group without having replaced a line puts the assignment at the group's
            // end. For example, in "[Default Applications]\ntext/plain=a.desktop\n[Added
            // Associations]" the assignment goes just before "[Added Associations]".
            if (inGroup && !written) {
                out.push_back(assignment);
                written = true;
            }
            inGroup = line == group;
            groupSeen = groupSeen || inGroup;
        } else if (inGroup && line.compare(0, mimeType.size() + 1, mimeType + "=") == 0) {
            // The first existing line for the type is replaced in place. The continue drops any
            // later duplicates.
            if (!written) {
                out.push_back(assignment);
                written = true;
            }
            continue;
        }
        out.push_back(line);
    }
    // With no such group anywhere, a new one is appended at the end of the list.
    if (!groupSeen) {
        out.push_back(group);
    }
    // Also covers the case where the group is the last one in the file, so no header follows it.
    if (!written) {
        out.push_back(assignment);
    }
    std::string text;
    for (const std::string& line : out) {
        text += line + "\n";
    }
    return text;
}

// The width of a square PNG image (its size folder in the icon theme), or 0 when the file is not
// a PNG or not square.
int squarePngSize(const std::string& path) {
    std::string head = readFileBytes(path).value_or("").substr(0, 24);
    // Only the first 24 bytes are needed: the 8-byte signature, the IHDR chunk's length and type,
    // then the big-endian width at offset 16 and the height at 20. A missing or short file gives
    // 0.
    if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return 0;
    }
    auto be32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(head[at]) << 24 |
                                static_cast<unsigned char>(head[at + 1]) << 16 |
                                static_cast<unsigned char>(head[at + 2]) << 8 |
                                static_cast<unsigned char>(head[at + 3]));
    };
    int width = be32(16);
    // A 48×48 icon gives 48. A 48×32 icon, or one wider than 1024, gives 0.
    return width > 0 && width <= 1024 && width == be32(20) ? width : 0;
}

} // namespace

// A relative or unset HOME becomes /tmp. Empty entries of XDG_DATA_DIRS are dropped, and an unset
// or empty variable gives /usr/local/share and then /usr/share.
FileAssociation::Folders FileAssociation::Folders::fromEnvironment() {
    std::string home = envOr("HOME", "/tmp");
    Folders f;
    f.dataHome = envOr("XDG_DATA_HOME", home + "/.local/share");
    f.configHome = envOr("XDG_CONFIG_HOME", home + "/.config");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& d : splitText(
             dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share", ":")) {
        if (!d.empty()) {
            f.dataDirs.push_back(d);
        }
    }
    return f;
}

FileAssociation::FileAssociation(Folders folders) : m_folders(std::move(folders)) {}

// Takes the text inside the first pair of quotes when there is a quote, otherwise everything
// before the first space. "/opt/t a/tastoria" %f gives /opt/t a/tastoria, and tastoria %f gives
// tastoria. An unclosed quote takes the rest of the line.
std::string programOfExecLine(const std::string& exec) {
    std::size_t quote = exec.find('"');
    if (quote != std::string::npos) {
        std::size_t end = exec.find('"', quote + 1);
        return exec.substr(quote + 1,
                           end == std::string::npos ? std::string::npos : end - quote - 1);
    }
    return exec.substr(0, exec.find(' '));
}

// The first MIME type, in the order of the data folders, with a glob "*.<extension>" (compared
// without regard to case, as globs match unless marked case-sensitive). Each folder's compiled
// glob list (mime/globs2, "weight:type:glob[:flags]") is what the desktop reads; the user's own
// type packages are read too, since without update-mime-database nothing compiles them.
std::string FileAssociation::mimeTypeForExtension(const std::string& extension) const {
    // Both sides are lower-cased, so "VKB" matches a pattern written as *.Vkb.
    const std::string wanted = "*." + asciiLower(extension);
    auto fromPackages = [&](const std::string& dir) -> std::string {
        for (const std::string& file : filesIn(dir + "/mime/packages", ".xml")) {
            std::string xml = readFileBytes(file).value_or("");
            for (std::size_t at = xml.find("<mime-type"); at != std::string::npos;
                 at = xml.find("<mime-type", at + 1)) {
                std::size_t end = std::min(xml.find("</mime-type>", at), xml.size());
                // Globs are looked for only up to the element's closing tag, or the text's end, so
                // each match is credited to the mime-type that encloses it.
                for (std::size_t g = xml.find("<glob", at); g < end; g = xml.find("<glob", g + 1)) {
                    if (asciiLower(attribute(xml, g, "pattern")) == wanted) {
                        // The type is read from the first type attribute after that mime-type
                        // element's start.
                        return attribute(xml, at, "type");
                    }
                }
            }
        }
        return {};
    };
    auto fromGlobs = [&](const std::string& dir) -> std::string {
        // A line such as "50:application/x-vkb:*.vkb" yields fields[1]. Comment lines and lines
        // with fewer than three fields are skipped, and the first match in file order wins.
        for (const std::string& line : lines(readFileBytes(dir + "/mime/globs2").value_or(""))) {
            std::vector<std::string> fields = splitText(line, ":");
            if (fields.size() >= 3 && !fields[0].empty() && fields[0][0] != '#' &&
                asciiLower(fields[2]) == wanted) {
                return fields[1];
            }
        }
        return {};
    };
    // Search order is the user's package XML, then the user's globs2, then each system folder's
    // globs2. System package XML is not read.
    if (std::string type = fromPackages(m_folders.dataHome); !type.empty()) {
        return type;
    }
    if (std::string type = fromGlobs(m_folders.dataHome); !type.empty()) {
        return type;
    }
    for (const std::string& dir : m_folders.dataDirs) {
        if (std::string type = fromGlobs(dir); !type.empty()) {
            return type;
        }
    }
    return {};
}

std::string FileAssociation::desktopEntryFor(const std::string& mimeType) const {
    // The user's applications folder comes first, then each data folder's in order. The config
    // home's mimeapps.list is read before those of the applications folders.
    std::vector<std::string> appDirs{m_folders.dataHome + "/applications"};
    for (const std::string& d : m_folders.dataDirs) {
        appDirs.push_back(d + "/applications");
    }
    std::vector<std::string> lists{m_folders.configHome + "/mimeapps.list"};
    for (const std::string& d : appDirs) {
        lists.push_back(d + "/mimeapps.list");
    }
    // An id is a file name inside an applications folder, and the first folder holding it wins.
    auto findEntry = [&](const std::string& id) -> std::string {
        for (const std::string& d : appDirs) {
            if (fileExists(d + "/" + id)) {
                return d + "/" + id;
            }
        }
        return {};
    };
    for (const std::string& list : lists) {
        std::string value =
            keyFileValue(readFileBytes(list).value_or(""), "Default Applications", mimeType);
        // Values are ;-separated ids in order of preference. An id with no file in any folder is
        // skipped, so the next id, and then the next list, is tried.
        for (const std::string& id : splitText(value, ";")) {
            if (std::string path = findEntry(id); !path.empty()) {
                return path;
            }
        }
    }
    // Without a usable listed default, the first entry whose MimeType list contains the type is
    // taken, in folder order and then sorted file order.
    for (const std::string& d : appDirs) {
        for (const std::string& file : filesIn(d, ".desktop")) {
            std::string types =
                keyFileValue(readFileBytes(file).value_or(""), "Desktop Entry", "MimeType");
            for (const std::string& t : splitText(types, ";")) {
                if (t == mimeType) {
                    return file;
                }
            }
        }
    }
    return {};
}

// Returns -1 when no MIME type claims the extension, 0 when no desktop entry handles the type or
// its Exec program is not found, and 1 otherwise.
int FileAssociation::isRegistered(const std::string& extension) const {
    std::string mimeType = mimeTypeForExtension(extension);
    if (mimeType.empty()) {
        return -1;
    }
    std::string entry = desktopEntryFor(mimeType);
    if (entry.empty()) {
        return 0;
    }
    std::string exec = keyFileValue(readFileBytes(entry).value_or(""), "Desktop Entry", "Exec");
    return isExecutableFile(programOfExecLine(exec)) ? 1 : 0;
}

bool FileAssociation::registerType(std::string programPath, const std::string& extensions,
                                   std::string iconPath, const std::string& description,
                                   std::string typeName) const {
    // Empty arguments take defaults: the running executable as the program, the program as its own
    // icon, and the extensions text as the type name. So registerType({}, "vkb", ...) makes
    // application/x-vkb.
    if (programPath.empty()) {
        programPath = runningExecutable();
    }
    if (iconPath.empty()) {
        iconPath = programPath;
    }
    if (typeName.empty()) {
        typeName = extensions;
    }
    const std::string mimeType = "application/x-" + typeName;
    const std::string mimeDir = m_folders.dataHome + "/mime";
    const std::string appDir = m_folders.dataHome + "/applications";
    // All three folders must exist before anything is written, so a failure here leaves every file
    // untouched.
    if (!ensureDirectory(mimeDir + "/packages") || !ensureDirectory(appDir) ||
        !ensureDirectory(m_folders.configHome)) {
        return false;
    }

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        mimeType +
        "\">\n"
        "    <comment>" +
        xmlEscape(description) + "</comment>\n";
    // extensions is |-separated: "vkb|vkc" gives two globs, *.vkb and *.vkc.
    for (const std::string& extension : splitText(extensions, "|")) {
        xml += "    <glob pattern=\"*." + xmlEscape(extension) + "\"/>\n";
    }
    xml += "  </mime-type>\n</mime-info>\n";

    // The program path is quoted, so programOfExecLine reads it back whole even with spaces; %f
    // passes the opened file.
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Tastoria\n"
                        "Comment=" +
                        description +
                        "\n"
                        "Exec=\"" +
                        programPath +
                        "\" %f\n"
                        "Icon=" +
                        iconPath +
                        "\n"
                        "MimeType=" +
                        mimeType +
                        ";\n"
                        "Categories=AudioVideo;Audio;Music;\n"
                        "Terminal=false\n";

    const std::string listPath = m_folders.configHome + "/mimeapps.list";
    // Only this type's line in the user's mimeapps.list changes; the other defaults are kept.
    std::string list =
        withDefaultApplication(readFileBytes(listPath).value_or(""), mimeType, kDesktopEntryName);

    // The files are written in order, and && stops at the first failure, so a failed package write
    // leaves the entry and the list unwritten.
    bool ok = writeFileAtomically(mimeDir + "/packages/tastoria-" + typeName + ".xml", xml) &&
              writeFileAtomically(appDir + "/" + kDesktopEntryName, entry) &&
              writeFileAtomically(listPath, list);
    // Files of the type show the icon under the type's icon name ("application/x-vkb" →
    // "application-x-vkb"), looked up in the icon theme.
    if (int size = squarePngSize(iconPath); size > 0) {
        std::string iconName = mimeType;
        std::replace(iconName.begin(), iconName.end(), '/', '-');
        // The theme folder is named after the icon's size; for example, a 64-pixel icon goes to
        // hicolor/64x64/mimetypes.
        const std::string iconDir = m_folders.dataHome + "/icons/hicolor/" + std::to_string(size) +
                                    "x" + std::to_string(size) + "/mimetypes";
        std::optional<std::string> icon = readFileBytes(iconPath);
        // A failed icon write makes the result false even when the three files were written.
        ok = ok && icon && ensureDirectory(iconDir) &&
             writeFileAtomically(iconDir + "/" + iconName + ".png", *icon);
    }
    // The databases are refreshed even after a failed write.
    runIfInstalled("update-mime-database", mimeDir);
    runIfInstalled("update-desktop-database", appDir);
    return ok;
}

void FileAssociation::setUpAtStart(const std::string& iconPath, const std::string& libraryFolder,
                                   const std::string& libraryTip) const {
    // Registers whenever the check gives -1 or 0, so a type whose program is no longer found is
    // written again with the running executable.
    if (isRegistered("vkb") != 1) {
        registerType({}, "vkb", iconPath, "Tastoria(VKB)曲谱文件", {});
    }
    // The library folder is marked at every start, whatever the registration's outcome.
    markLibraryFolder(libraryFolder, iconPath, libraryTip);
}

bool FileAssociation::markLibraryFolder(const std::string& folder, const std::string& iconPath,
                                        const std::string& tip) {
    // Creates the folder if needed, then writes its .directory file with the icon and tip. False
    // when either step fails.
    return ensureDirectory(folder) &&
           writeFileAtomically(folder + "/.directory",
                               "[Desktop Entry]\nIcon=" + iconPath + "\nComment=" + tip + "\n");
}

} // namespace tastoria
