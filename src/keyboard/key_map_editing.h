#pragma once

#include "keyboard/key_map.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// A label of the keyboard picture that the key-map editor is opened on: a key's own label
// ("按键" + vk) or the lower label of Enter ("标签68").
struct EditedLabel {
    int vk = 0;
    bool lowerEnter = false;

    static EditedLabel keyLabel(int vk) { return {vk, false}; }
    static EditedLabel lowerEnterLabel() { return {kVkEnter, true}; }
};

// What the key-map editor shows for a key: the key's caption (label `键`), its virtual-key code as
// decimal text (the label's tag) and the note choice (`组合框1`), with the current note selected.
struct KeyChoice {
    std::string caption; // GBK; empty when no key is chosen
    std::string keyTag;  // decimal vk; empty when no key is chosen
    std::vector<std::string> notes;
    std::optional<std::size_t> selected; // index into notes; none for an unbound key
};

// Everything the editor reaches beyond the key map.
struct KeyMapEditingServices {
    KeyMap& keyMap;
    const std::atomic<bool>& quitting;
    // The side file that holds the loaded score's own map; empty when no score has been loaded.
    std::function<std::string()> scoreDefinitionFile;
    // Opens the score at the path again without stopping auto-play, so that its side file
    // becomes its map once more.
    std::function<void(const std::string& scorePath)> reloadScore;
    // Stops a running auto-play; does nothing when none runs.
    std::function<void()> stopAutoPlay;
};

// The work behind the key-map editor window "VKB按键MIDI映射修改": it binds one key to a note by
// writing the note into a definition file ("jid" / vk = note, "admin" / "name" = description)
// and applying that file again, and it loads and saves whole definition files. Every write goes
// through the INI layer, which replaces a file atomically.
//
// Notes are written as the user typed them: the remembered map takes only 33 … 99 back, so a
// note outside that range waits in the file until the file is loaded. A description is one INI
// value, so its line breaks are written as blanks. GUI thread.
//
// The default definition file is the software's own map, written anew from the built-in map at
// every start; an edit written there would be gone at the next start. So while it is the
// remembered file, the first edit confirmed or stored makes a file of the user's own beside it
// (kOwnFileName, or kOwnFileName with a number when that name is taken), holding the map in
// force and the default file's description, remembers that file, and goes there.
class KeyMapEditing {
public:
    explicit KeyMapEditing(KeyMapEditingServices services);

    // The choice for a label double-clicked on the keyboard picture. Enter is taken for either of
    // its labels, and for its own label a second time (so its note stands twice at the top and the
    // second copy is selected). Then come the notes of the score's map in list order when a
    // score's map is in force, else 29 … 104 without the current note.
    KeyChoice chooseKey(EditedLabel label) const;

    // "确认修改": with the software definition, the description and the note go into the
    // remembered definition file, which is applied again; with a score's map, they go into the
    // score's side file and the score is opened again. With no key chosen only the description
    // is written.
    void confirm(const std::string& keyTag, const std::string& noteText,
                 const std::string& description);

    // "加载定义文件" after the dialog: back to the software definition, a running auto-play
    // stopped, then the file loaded (and remembered when it loads). The text to show.
    std::string loadFile(const std::string& path);

    // "保存定义文件", before the dialog: the key being edited goes into the remembered file,
    // which is applied again. This stays done even when the dialog is then cancelled.
    void storeCurrentKey(const std::string& keyTag, const std::string& noteText);
    // After the dialog: the description, then the map, into path. The text to show.
    std::string saveFile(const std::string& path, const std::string& description);

    // The description the editor shows: the remembered file's. With the software definition the
    // file is applied again on the way; a score's own map in force is left as it is.
    std::string description();

    // The value a description is stored as: every line break (CR LF, CR or LF) becomes a blank.
    static std::string descriptionValue(const std::string& text);

    // Once, after the edit that made the user's own file: the text (GBK) that says so, for the
    // editor's status line; empty otherwise.
    std::string takeOwnFileNote();

    // The name of the user's own definition file (UTF-8, the file system's), in the folder of the
    // default definition file.
    static constexpr const char* kOwnFileName = "我的定义";

    static constexpr int kLowestOfferedNote = 29;
    static constexpr int kHighestOfferedNote = 104;

private:
    // The file an edit goes to: the remembered one, unless that is the default definition file;
    // then the user's own file, made and remembered now.
    std::string editedFile();
    std::string makeOwnFile();
    void writeKey(const std::string& path, const std::string& keyTag,
                  const std::string& noteText) const;
    void writeDescription(const std::string& path, const std::string& description) const;

    KeyMapEditingServices m_services;
    std::string m_ownFileNote;
};

} // namespace tastoria
