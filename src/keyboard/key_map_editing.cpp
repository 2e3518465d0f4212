/*
 * Turns the editor window's actions into INI writes on definition files, each followed by a
 * re-application through KeyMap or a score reload. editedFile decides where an edit goes: the
 * remembered file, or a newly made own file when the remembered one is the default definition
 * file. The note about that new file waits in m_ownFileNote until takeOwnFileNote clears it.
 * Whether a score's map is in force decides whether confirm writes the remembered file or the
 * score's side file, and whether chooseKey offers the score's notes or the fixed range.
 */
#include "keyboard/key_map_editing.h"

#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <filesystem>
#include <string_view>
#include <utility>

namespace tastoria {
namespace {

constexpr std::string_view kNotesSection = "jid";
constexpr std::string_view kAdminSection = "admin";
constexpr std::string_view kNameKey = "name";

// Equal text matches at once; otherwise std::filesystem::equivalent with an error_code returns
// false instead of throwing when the paths cannot be compared.
bool isSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

KeyMapEditing::KeyMapEditing(KeyMapEditingServices services) : m_services(std::move(services)) {}

// Works on one snapshot of entries. Each take overwrites the caption and tag and appends the note,
// so selected ends on the last one appended. For Enter's lower label, lowerEnter blocks the loop
// match, so only the first take runs. current holds the last bound note and is dropped from the
// offered list: with 60 bound, the list is 60, then 29..59, then 61..104.
KeyChoice KeyMapEditing::chooseKey(EditedLabel label) const {
    KeyChoice choice;
    const std::vector<KeyMapEntry> entries = m_services.keyMap.entries();
    std::optional<int> current;
    auto take = [&](const KeyMapEntry& entry) {
        choice.caption = entry.caption;
        choice.keyTag = std::to_string(entry.vk);
        if (entry.note) {
            choice.notes.push_back(std::to_string(*entry.note));
            choice.selected = choice.notes.size() - 1;
            current = entry.note;
        }
    };
    if (label.vk == kVkEnter) {
        take(entries[kEnterPosition]);
    }
    for (const KeyMapEntry& entry : entries) {
        if (m_services.quitting.load()) {
            return choice;
        }
        if (!label.lowerEnter && entry.vk == label.vk) {
            take(entry);
        }
    }
    // With a score's map, every bound note is listed, repeats and the chosen key's own note
    // included. Quitting returns what has been built so far.
    if (m_services.keyMap.definitionSource().isScoreDefinition()) {
        for (const KeyMapEntry& entry : entries) {
            if (m_services.quitting.load()) {
                return choice;
            }
            if (entry.note) {
                choice.notes.push_back(std::to_string(*entry.note));
            }
        }
    } else {
        for (int note = kLowestOfferedNote; note <= kHighestOfferedNote; ++note) {
            if (note != current) {
                choice.notes.push_back(std::to_string(note));
            }
        }
    }
    return choice;
}

// The source is copied once, so the branch cannot change between the writes. In the software
// branch, editedFile may first make and remember the own file. In the score branch, without a side
// file only the reload runs.
void KeyMapEditing::confirm(const std::string& keyTag, const std::string& noteText,
                            const std::string& description) {
    const DefinitionSource source = m_services.keyMap.definitionSource();
    if (!source.isScoreDefinition()) {
        const std::string path = editedFile();
        writeDescription(path, description);
        writeKey(path, keyTag, noteText);
        m_services.keyMap.reapplyRemembered();
        return;
    }
    const std::string sideFile = m_services.scoreDefinitionFile();
    if (!sideFile.empty()) {
        writeDescription(sideFile, description);
        writeKey(sideFile, keyTag, noteText);
    }
    m_services.reloadScore(source.scorePath);
}

// The source is switched before loading, so a refused load still leaves the software definition in
// force.
std::string KeyMapEditing::loadFile(const std::string& path) {
    m_services.keyMap.setSoftwareDefinition();
    m_services.stopAutoPlay();
    return m_services.keyMap.loadDefinitionFile(path).message;
}

// Goes through editedFile too, so storing a key can also make the own file.
void KeyMapEditing::storeCurrentKey(const std::string& keyTag, const std::string& noteText) {
    writeKey(editedFile(), keyTag, noteText);
    m_services.keyMap.reapplyRemembered();
}

std::string KeyMapEditing::saveFile(const std::string& path, const std::string& description) {
    writeDescription(path, description);
    return m_services.keyMap.saveDefinitionFile(path).message;
}

// Applying the remembered file would put the user's notes over the score's map while the `定义`
// label still names the score, and the editor would then offer and write the wrong notes.
std::string KeyMapEditing::description() {
    KeyMap& keyMap = m_services.keyMap;
    if (!keyMap.definitionSource().isScoreDefinition()) {
        return keyMap.describeRemembered();
    }
    return readProfileString(keyMap.definitionFile(), kAdminSection, kNameKey,
                             KeyMap::defaultDescription());
}

// CR LF counts as one break: the CR is skipped when LF follows, and the LF becomes a blank.
// "a\r\nb" gives "a b", while "a\n\rb" gives "a  b".
std::string KeyMapEditing::descriptionValue(const std::string& text) {
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        value += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return value;
}

// Returns the pending note and leaves it empty, so it is handed out once.
std::string KeyMapEditing::takeOwnFileNote() {
    return std::exchange(m_ownFileNote, {});
}

// If making the own file fails, edits go to the default file and no note is set. On success, the
// note names only the part after the last '/', converted to GBK.
std::string KeyMapEditing::editedFile() {
    KeyMap& keyMap = m_services.keyMap;
    const std::string remembered = keyMap.definitionFile();
    if (!isSameFile(remembered, keyMap.files().defaultDefinitionFile)) {
        return remembered;
    }
    const std::string own = makeOwnFile();
    if (own.empty()) {
        return remembered; // nowhere else to write: the edit lasts until the next start
    }
    keyMap.rememberDefinitionFile(own);
    const std::string name = own.substr(own.find_last_of('/') + 1);
    m_ownFileNote = gbk("修改已写入您自己的定义文件 dat/") + gbk(name) +
                    gbk("，以后启动自动加载；软件定义 dat/vkb.vmi 保持不变。");
    return own;
}

// The map in force and the default file's description, in a file of a name not yet taken.
std::string KeyMapEditing::makeOwnFile() {
    KeyMap& keyMap = m_services.keyMap;
    const std::string folder = folderOf(keyMap.files().defaultDefinitionFile);
    std::string own = folder + "/" + kOwnFileName + ".vmi";
    // Numbering starts at 2: kOwnFileName.vmi, then kOwnFileName2.vmi, kOwnFileName3.vmi and so
    // on, up to the first name that does not exist.
    for (int number = 2; fileExists(own); ++number) {
        own = folder + "/" + kOwnFileName + std::to_string(number) + ".vmi";
    }
    // The description comes from the remembered file, which is the default file when editedFile
    // calls this. An empty description is not written, and a failed description write abandons the
    // new file before any map is saved.
    const std::string description =
        readProfileString(keyMap.definitionFile(), kAdminSection, kNameKey, "");
    if (!description.empty() && !writeProfileString(own, kAdminSection, kNameKey, description)) {
        return {};
    }
    return keyMap.saveDefinitionFile(own).ok ? own : std::string();
}

// An empty key (the editor opened with no key chosen) would leave a nameless line in the file.
void KeyMapEditing::writeKey(const std::string& path, const std::string& keyTag,
                             const std::string& noteText) const {
    if (!keyTag.empty()) {
        writeProfileString(path, kNotesSection, keyTag, noteText);
    }
}

// descriptionValue keeps the stored value on one INI line.
void KeyMapEditing::writeDescription(const std::string& path,
                                     const std::string& description) const {
    writeProfileString(path, kAdminSection, kNameKey, descriptionValue(description));
}

} // namespace tastoria
