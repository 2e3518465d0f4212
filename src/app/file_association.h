#pragma once

#include <string>
#include <vector>

namespace tastoria {

// Ties score files into the Linux desktop the freedesktop way: a shared-mime-info type for the
// extension, a desktop entry that opens it, a default-application line, an icon; and the look of
// the local score folder (a ".directory" file, read by file managers).
//
// Files are written under the user's XDG folders only; nothing system-wide is touched.
class FileAssociation {
public:
    // The XDG folders to read and write. fromEnvironment() follows the XDG base-directory rules
    // (XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME with their defaults).
    struct Folders {
        std::string dataHome;
        std::vector<std::string> dataDirs;
        std::string configHome;
        static Folders fromEnvironment();
    };

    explicit FileAssociation(Folders folders = Folders::fromEnvironment());

    // -1 when no MIME type of the desktop claims "*.<extension>"; otherwise 1 when the program
    // named in the Exec line of the desktop entry that opens that type exists as a file, else 0
    // (no entry, or its program is gone). A type that another installed program opens counts
    // as registered and is left alone.
    int isRegistered(const std::string& extension) const;

    // Registers a type: MIME type "application/x-<typeName>" with a glob for each extension of
    // the "|"-separated list, a desktop entry "tastoria.desktop" whose Exec runs programPath on
    // the file, the type's default application, and the icon (a square PNG is also installed in
    // the user's icon theme as the type's icon, so files of the type show it). An empty programPath
    // means the running executable; an empty iconPath the program path; an empty typeName the
    // extensions text. Runs update-mime-database and update-desktop-database when they are
    // installed. description is UTF-8. False when a file could not be written.
    bool registerType(std::string programPath, const std::string& extensions, std::string iconPath,
                      const std::string& description, std::string typeName) const;

    // The program's own start-up: registers the score type "vkb" ("Tastoria(VKB)曲谱文件") for the
    // running executable unless isRegistered gives 1, then marks the local score folder (made
    // when missing) with the icon and tip (UTF-8). Failures are not reported: the next start
    // tries again.
    void setUpAtStart(const std::string& iconPath, const std::string& libraryFolder,
                      const std::string& libraryTip) const;

    // Gives a folder its icon and tip in file managers: writes "<folder>/.directory". UTF-8.
    static bool markLibraryFolder(const std::string& folder, const std::string& iconPath,
                                  const std::string& tip);

private:
    std::string mimeTypeForExtension(const std::string& extension) const;
    std::string desktopEntryFor(const std::string& mimeType) const;

    Folders m_folders;
};

// The program path of a desktop entry's Exec value: the text between the first double quote and
// the next one when it has quotes, else the text before the first blank.
std::string programOfExecLine(const std::string& exec);

} // namespace tastoria
