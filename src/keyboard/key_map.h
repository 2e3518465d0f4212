#pragma once

#include "keyboard/change_notifier.h"
#include "keyboard/default_key_map.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// One key of the map, as a copy taken under the map's lock.
struct KeyMapEntry {
    std::size_t position = 0; // place in list order, 0 .. 59
    int vk = 0;               // the key's virtual-key code
    std::optional<int> note;  // the note before transposition; none = unbound
    std::string caption;      // the label's text (GBK): "F1", "`", "Ent", "空格", "back" ...

    bool isBound() const { return note.has_value(); }
    // The entry text form kept in the label's tag: "112.82" bound, "117." unbound.
    std::string tag() const;
};

// The files the key map works with (file-system paths).
struct KeyMapFiles {
    std::string userIni;               // holds the remembered definition file ("初始化" / "vmi")
    std::string defaultDefinitionFile; // rewritten from the built-in map at every start

    // User.ini and dat/vkb.vmi in the data directory.
    static KeyMapFiles inDataDirectory();
};

// What the `定义` label shows: the software definition (no score path) or a score's own map.
struct DefinitionSource {
    std::string caption;   // GBK: "软件定义" or "曲谱定义模式 - 按Esc使用软件定义"
    std::string scorePath; // the label's tag: the loaded score file, empty for software definition

    bool isScoreDefinition() const { return !scorePath.empty(); }
};

// The result of a definition-file operation: message is the GBK text the window shows.
struct DefinitionFileResult {
    bool ok = false;
    std::string message;
};

// Which note each of the 60 keys of the on-screen keyboard plays, and the definition files
// (".vmi" INI files: section "jid", key = decimal vk, value = decimal note; section "admin", key
// "name" = description) that load, apply and save it.
//
// Every walk over the map goes in list order and stops early, leaving the rest untouched, once
// quitting is set. A value read from a file is turned into a number as atoi does ("45abc" → 45,
// " 45" → 45, "abc" → 0); a 0 (absent, empty or not numeric) never unbinds a key, and nothing here
// unbinds a key.
//
// Thread safety: every member may be called from any thread. Lookups take a short internal lock
// and return copies; file reads and writes happen outside it. Changes are reported through the
// observer (stateChanged) after the lock is released.
class KeyMap {
public:
    KeyMap(KeyMapFiles files, const std::atomic<bool>& quitting);

    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    void setObserver(KeyboardObserver* observer) { m_notifier.setObserver(observer); }

    const KeyMapFiles& files() const { return m_files; }

    // The first entry whose tag's first part is the decimal vk, bound or not; none when no key of
    // the map has that code. vk 13 finds the entry labelled "Ent".
    std::optional<KeyMapEntry> findEntry(int vk) const;
    // The entry at a list position (0 .. 59); none outside.
    std::optional<KeyMapEntry> entryAt(std::size_t position) const;
    std::vector<KeyMapEntry> entries() const;
    // The entries of the built-in map, as a fresh KeyMap holds them.
    static std::vector<KeyMapEntry> builtInEntries();

    // First activation: creates the folder of the default definition file, reads the remembered
    // definition file from the settings (default: the default definition file), rewrites the
    // default file from the built-in map and applies the remembered file. Returns its description.
    std::string applyAtFirstActivation();

    // Reads the note of every key from path, then sets every non-zero one, with no 33..99 limit,
    // and remembers path as the definition file (also in the settings). A missing file changes
    // nothing but is still remembered. A file holding a value outside the MIDI note range 0..127
    // is refused before any key changes: ok false, the refusal message, nothing remembered.
    // On success the message is "加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！
    // ".
    DefinitionFileResult loadDefinitionFile(const std::string& path);

    // Applies the remembered definition file again: every key whose value there lies in 33 .. 99
    // takes it; any other value leaves the key alone. Nothing happens when the file is missing.
    void reapplyRemembered();

    // A score's own map: reapplyRemembered, then the notes of path as loadDefinitionFile sets
    // them, without remembering path. Message "ok"; a refused file leaves the reapplied map.
    DefinitionFileResult applyDefinitionFile(const std::string& path);

    // reapplyRemembered, then writes every bound key into path (one atomic file write); values of
    // unbound keys already in the file stay. The caller writes the description first.
    // Message "保存定义文件完毕！  ", or a failure message when the file cannot be written.
    DefinitionFileResult saveDefinitionFile(const std::string& path);

    // reapplyRemembered, then the description ("admin" / "name") of the remembered file, or the
    // built-in description when it has none.
    std::string describeRemembered();

    // Writes every bound key into the default definition file; a description there stays.
    bool writeDefaultFile();

    // The software definition in the `定义` label, then reapplyRemembered.
    void returnToSoftwareDefinition();

    // The remembered definition file (file-system path).
    std::string definitionFile() const;
    // Makes path the remembered definition file and writes it to the settings.
    void rememberDefinitionFile(const std::string& path);

    DefinitionSource definitionSource() const;
    void setSoftwareDefinition();
    // Set by the score loader after it applied a score's own map.
    void setScoreDefinition(const std::string& scorePath);

    // Message texts (GBK) that the key-map editor compares with or shows.
    static const std::string& loadedMessage();
    static const std::string& refusedMessage();
    static const std::string& savedMessage();
    static const std::string& saveFailedMessage();
    static const std::string& defaultDescription();

private:
    using FileNotes = std::array<int, kKeyMapSize>;

    // The atoi value of every key's "jid" entry in path; none when quitting interrupted the walk.
    std::optional<FileNotes> readNotes(const std::string& path) const;
    // Sets every note for which accept(note) holds.
    template <typename Accept> void setNotes(const FileNotes& notes, Accept accept);
    DefinitionFileResult applyNotesFrom(const std::string& path);
    bool writeBoundKeys(const std::string& path);

    const KeyMapFiles m_files;
    const std::atomic<bool>& m_quitting;
    ChangeNotifier m_notifier;

    mutable std::mutex m_mutex;
    std::array<std::optional<int>, kKeyMapSize> m_notes;
    std::string m_definitionFile;
    DefinitionSource m_source;
};

} // namespace tastoria
