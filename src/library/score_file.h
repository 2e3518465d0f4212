#pragma once

#include "base/notifier.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "library/score_file_format.h"
#include "library/score_file_host.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace tastoria {

// Everything the score files reach: the window, the key map with its definition files, the
// live keyboard (transposition, instrument), the notices and the program's shutdown flag.
struct ScoreFileServices {
    ScoreFileHost& host;
    KeyMap& keyMap;
    LiveKeyboard& keyboard;
    Notifier& notifier;
    const std::atomic<bool>& quitting;
};

// Score files in the main window: builds a file from the window's state, opens a file into the
// window, and runs the save command with its window.
//
// Opening puts the score's text, speed, transposition and instrument into the window, switches
// the key map to the score's own (kept in a side file "<checksum>.vmi" in the folder of the
// default definition file, the dat folder), announces the author, rewrites an older file in the
// complete form, shows the score's name in the caption and locks the score box. A damaged file
// gets its message box and changes nothing. Every file written goes through a temporary file
// renamed over the target, so a failed write leaves the old file as it was.
//
// Thread safety: GUI thread only.
class ScoreFile {
public:
    // baseCaption is the main window's caption after creation (GBK); it must outlive this.
    ScoreFile(ScoreFileServices services, const std::string& baseCaption);

    ScoreFile(const ScoreFile&) = delete;
    ScoreFile& operator=(const ScoreFile&) = delete;

    // The file for the window's current state. On the way the key map is loaded from the default
    // definition file (which becomes the remembered one) to encode the score, then the score's
    // own map is loaded again when one is in force (the `定义` label's score state), else the
    // remembered map is re-applied; field 7 is the text of the score's side file. Sets
    // lastChecksum. The result says whether the file would read back; see BuiltScoreFile.
    BuiltScoreFile build(std::string_view author, std::string_view category);

    // Opens a score file into the window. An empty path asks for one with the open dialog (and
    // collapses the library when one is chosen). Auto-play is stopped first when stopAutoPlay is
    // set or the path is empty. True when the score was loaded; false when the dialog was
    // cancelled or the file was refused (its message box shown, the window unchanged).
    bool load(const std::string& path, bool stopAutoPlay);

    // The reload of one local score (the library's "按钮2"): as load without stopping auto-play,
    // except that a refused file shows no message box (its problem message is returned, so the
    // reload can name every skipped file in one notice) and the key map stays as it is (the
    // score's own map still goes into its side file, and an older file is still rewritten).
    // Nothing when the score was loaded.
    std::optional<std::string> reload(const std::string& path);

    // The save command: the save dialog, then the save window; its "确认" builds the file from
    // authorNickname and saveCategory, writes it and says whether that worked ("曲谱存档完毕!   "
    // or "曲谱存档失败!   ", title "提示"). A score that would not read back is not written and
    // counts as a failed save.
    void save();

    // The side file of the score loaded last; empty until a score has been loaded.
    const std::string& scoreDefinitionFile() const { return m_scoreDefinitionFile; }
    const std::string& lastChecksum() const { return m_lastChecksum; }
    // What the save window last held; kept for the run, never stored.
    const std::string& authorNickname() const { return m_authorNickname; }
    const std::string& saveCategory() const { return m_saveCategory; }

    // The four difficulty categories (GBK), in the order of the save window's buttons.
    static const std::array<std::string, 4>& categories();

private:
    std::optional<std::string> open(const std::string& path);
    std::string textToShow(const ScoreFileContents& score) const;
    void showScore(const ScoreFileContents& score, std::string text);
    void applyScoreKeyMap(const std::string& path, const ScoreFileContents& score);
    void rewriteOlderFile(const std::string& path, const ScoreFileContents& score);
    std::string sideFile(std::string_view checksum) const;
    std::string definitionText() const;
    std::string captionFor(const std::string& path) const;
    void writeSave(const std::string& path);

    ScoreFileHost& m_host;
    KeyMap& m_keyMap;
    LiveKeyboard& m_keyboard;
    Notifier& m_notifier;
    const std::atomic<bool>& m_quitting;
    const std::string& m_baseCaption;
    const std::string m_defaultDefinitionFile;
    const std::string m_sideFolder;

    std::string m_scoreDefinitionFile;
    std::string m_lastChecksum;
    std::string m_authorNickname;
    std::string m_saveCategory;
};

} // namespace tastoria
