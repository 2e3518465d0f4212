/*
 * Chooses the SoundFont file the built-in synth loads and writes the text that explains the
 * choice. locate tries the environment value, then the sorted .sf2 and .sf3 files of the
 * soundfonts folder, then the fixed system paths, and returns the first that FluidSynth recognises
 * as a SoundFont. Environment and folder candidates that fail are listed as skipped; system paths
 * that fail are not. When nothing is found, the text lists every place looked at and three ways to
 * get a font.
 */
#include "sound/sound_font_locator.h"

#include "base/paths.h"
#include "sound/sound_library_log.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fluidsynth.h>

namespace tastoria {
namespace {

constexpr const char* kEnvironmentVariable = "TASTORIA_SOUNDFONT";
constexpr const char* kSuggestedPackage = "timgm6mb-soundfont";

bool isSoundFontFile(const std::string& path) {
    // Routes the library's logs first, so FluidSynth's complaints about a bad file go through the
    // program's handler. The file is checked to exist before FluidSynth is asked about it.
    routeSoundLibraryLogs();
    return fileExists(path) && fluid_is_soundfont(path.c_str()) != 0;
}

bool hasSoundFontExtension(const std::filesystem::path& file) {
    // The extension is compared without regard to case, so "Piano.SF2" counts.
    std::string extension = asciiLower(file.extension().string());
    return extension == ".sf2" || extension == ".sf3";
}

std::vector<std::string> soundFontsIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // With an error_code, an absent or unreadable folder gives an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (hasSoundFontExtension(entry.path())) {
            files.push_back(entry.path().string());
        }
    }
    // The sort is by bytes, so "B.sf2" comes before "a.sf2".
    std::sort(files.begin(), files.end());
    return files;
}

// "…/default-GM.sf2, which is …/TimGM6mb.sf2" when the file is a link, so the user sees the
// real file behind Debian's alternatives link.
std::string describeFile(const std::string& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    // canonical fails for a missing file, and a path that is already canonical needs no "which
    // is"; in both cases the path is shown as given.
    if (error || real.string() == path) {
        return path;
    }
    return path + ", which is " + real.string();
}

std::string joinLines(const std::vector<std::string>& lines) {
    // Each line starts on a new line indented by two spaces; no lines give an empty string.
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

} // namespace

// An unset variable becomes an empty value, which locate treats as not set.
SoundFontLocator::SoundFontLocator()
    : SoundFontLocator(std::getenv(kEnvironmentVariable) ? std::getenv(kEnvironmentVariable) : "",
                       dataPath("soundfonts"), systemSoundFonts()) {}

SoundFontLocator::SoundFontLocator(std::string environmentValue, std::string soundFontsFolder,
                                   std::vector<std::string> systemFiles)
    : m_environmentValue(std::move(environmentValue)),
      m_soundFontsFolder(std::move(soundFontsFolder)), m_systemFiles(std::move(systemFiles)) {}

std::vector<std::string> SoundFontLocator::systemSoundFonts() {
    return {
        "/usr/share/sounds/sf2/default-GM.sf2",     // Debian alternatives: the preferred GM font
        "/usr/share/sounds/sf3/default-GM.sf3",     // the same for compressed SoundFonts
        "/usr/share/sounds/sf2/TimGM6mb.sf2",       // timgm6mb-soundfont
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",     // fluid-soundfont-gm
        "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3", // fluidr3mono-gm-soundfont
        "/usr/share/soundfonts/default.sf2",        // other distributions
        "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
}

const char* SoundFontLocator::environmentVariable() {
    return kEnvironmentVariable;
}

const char* SoundFontLocator::suggestedPackage() {
    return kSuggestedPackage;
}

SoundFontLookup SoundFontLocator::locate() const {
    std::vector<std::string> skipped;
    // Captures skipped by reference, so the text also names the candidates rejected before the
    // winner.
    auto usingFile = [&skipped](const std::string& path, const std::string& origin) {
        std::string text = "Using the SoundFont " + describeFile(path) + " (" + origin + ").";
        if (!skipped.empty()) {
            text += "\nSkipped:" + joinLines(skipped);
        }
        return SoundFontLookup{path, text};
    };

    if (!m_environmentValue.empty()) {
        if (isSoundFontFile(m_environmentValue)) {
            return usingFile(m_environmentValue, std::string("from ") + kEnvironmentVariable);
        }
        // A variable that is set but unusable is reported, and the search goes on.
        skipped.push_back(std::string(kEnvironmentVariable) + "=" + m_environmentValue +
                          " is not a readable SoundFont file");
    }
    for (const std::string& file : soundFontsIn(m_soundFontsFolder)) {
        if (isSoundFontFile(file)) {
            return usingFile(file, "from the folder " + m_soundFontsFolder);
        }
        skipped.push_back(file + " is not a readable SoundFont file");
    }
    // A system path that fails is not added to skipped; it appears only under "Looked for" when
    // nothing is found.
    for (const std::string& file : m_systemFiles) {
        if (isSoundFontFile(file)) {
            return usingFile(file, "installed on the system");
        }
    }

    std::string text = "No General MIDI SoundFont found, so the built-in synth cannot play.";
    if (!skipped.empty()) {
        text += "\nSkipped:" + joinLines(skipped);
    }
    // Produces lines like "\n  the file named by TASTORIA_SOUNDFONT (not set)" followed by the
    // folder line and then each system path.
    text += "\nLooked for:" + joinLines({std::string("the file named by ") + kEnvironmentVariable +
                                             (m_environmentValue.empty() ? " (not set)" : ""),
                                         "*.sf2 and *.sf3 files in " + m_soundFontsFolder});
    text += joinLines(m_systemFiles);
    text += "\nTo get one, do any of these:" +
            joinLines({std::string("install the Debian package ") + kSuggestedPackage +
                           " (sudo apt-get install " + kSuggestedPackage +
                           "), or fluid-soundfont-gm for a larger, richer one",
                       "copy a .sf2 or .sf3 file into " + m_soundFontsFolder,
                       std::string("set ") + kEnvironmentVariable + "=/path/to/your.sf2"});
    // The empty path makes found() false.
    return SoundFontLookup{{}, text};
}

} // namespace tastoria
