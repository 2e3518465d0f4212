#pragma once

#include <string>
#include <vector>

namespace tastoria {

// The outcome of looking for the built-in synth's SoundFont.
struct SoundFontLookup {
    // The file to load; empty when none was found.
    std::string path;
    // For the user, in English: which file is used and where it came from, or why there is none
    // and how to get one. Also mentions candidates that were skipped (a TASTORIA_SOUNDFONT that
    // names no SoundFont, a broken file in soundfonts/).
    std::string explanation;

    bool found() const { return !path.empty(); }
};

// Finds a General MIDI SoundFont in this order:
// 1. the file named by $TASTORIA_SOUNDFONT;
// 2. the *.sf2 and *.sf3 files in the data directory's soundfonts/ folder, by name;
// 3. the system's SoundFonts: Debian's default-GM link (the General MIDI SoundFont the system
//    prefers among those installed), then the files of the usual Debian packages.
// A candidate counts only when it is a readable SoundFont file; the first one wins.
class SoundFontLocator {
public:
    // The usual places: the environment, dataPath("soundfonts"), systemSoundFonts().
    SoundFontLocator();
    // Explicit places, for tests and tools. environmentValue is what $TASTORIA_SOUNDFONT holds
    // (empty when unset).
    SoundFontLocator(std::string environmentValue, std::string soundFontsFolder,
                     std::vector<std::string> systemFiles);

    SoundFontLookup locate() const;

    // The data directory's folder where a user may put a SoundFont of their own.
    const std::string& soundFontsFolder() const { return m_soundFontsFolder; }
    // The environment variable that may name a SoundFont, and the Debian package to install.
    static const char* environmentVariable();
    static const char* suggestedPackage();

    // The system files in the order they are tried.
    static std::vector<std::string> systemSoundFonts();

private:
    std::string m_environmentValue;
    std::string m_soundFontsFolder;
    std::vector<std::string> m_systemFiles;
};

} // namespace tastoria
