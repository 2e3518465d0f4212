#include "keyboard/key_map_editing.h"

#include "text/profile.h"

#include <string_view>

namespace tastoria {
namespace {

constexpr std::string_view kNotesSection = "jid";
constexpr std::string_view kAdminSection = "admin";
constexpr std::string_view kNameKey = "name";

} // namespace

KeyMapEditing::KeyMapEditing(KeyMapEditingServices services) : m_services(std::move(services)) {}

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

void KeyMapEditing::confirm(const std::string& keyTag, const std::string& noteText,
                            const std::string& description) {
    const DefinitionSource source = m_services.keyMap.definitionSource();
    if (!source.isScoreDefinition()) {
        const std::string path = m_services.keyMap.definitionFile();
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

std::string KeyMapEditing::loadFile(const std::string& path) {
    m_services.keyMap.setSoftwareDefinition();
    m_services.stopAutoPlay();
    return m_services.keyMap.loadDefinitionFile(path).message;
}

void KeyMapEditing::storeCurrentKey(const std::string& keyTag, const std::string& noteText) {
    writeKey(m_services.keyMap.definitionFile(), keyTag, noteText);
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

// An empty key (the editor opened with no key chosen) would leave a nameless line in the file.
void KeyMapEditing::writeKey(const std::string& path, const std::string& keyTag,
                             const std::string& noteText) const {
    if (!keyTag.empty()) {
        writeProfileString(path, kNotesSection, keyTag, noteText);
    }
}

void KeyMapEditing::writeDescription(const std::string& path,
                                     const std::string& description) const {
    writeProfileString(path, kAdminSection, kNameKey, descriptionValue(description));
}

} // namespace tastoria
