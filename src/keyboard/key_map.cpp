/*
 * Keeps one optional note per key of the built-in key list, seeded from kDefaultKeys, and moves
 * notes between that array and INI definition files. Reading goes readNotes, then a range check in
 * applyNotesFrom, then setNotes with an accept rule: any non-zero value for loads, 33..99 for
 * reapplyRemembered. Writing goes from the locked snapshot of entries() through writeBoundKeys.
 * The notes, the remembered file path and the definition source share one mutex, while file access
 * and notices happen outside it. Until applyAtFirstActivation runs, the remembered file is the
 * default definition file set by the constructor.
 */
#include "keyboard/key_map.h"

#include "base/paths.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/path_text.h"
#include "text/profile.h"

#include <string_view>

namespace tastoria {
namespace {

constexpr std::string_view kNotesSection = "jid";
constexpr std::string_view kAdminSection = "admin";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kSettingsKey = "vmi";

// reapplyRemembered takes back only notes in 33..99, while kHighestMidiNote bounds what
// applyNotesFrom accepts from a loaded file.
constexpr int kLowestRememberedNote = 33;
constexpr int kHighestRememberedNote = 99;
constexpr int kHighestMidiNote = 127;

// Function-local statics convert each GBK text once, on first call, and C++ makes that first
// initialisation thread-safe.
const std::string& settingsSection() {
    static const std::string section = gbk("初始化");
    return section;
}

// Built once in list order, so index i matches kDefaultKeys[i] and m_notes[i].
const std::array<std::string, kKeyMapSize>& captions() {
    static const std::array<std::string, kKeyMapSize> list = [] {
        std::array<std::string, kKeyMapSize> gbkCaptions;
        for (std::size_t i = 0; i < kKeyMapSize; ++i) {
            gbkCaptions[i] = gbk(kDefaultKeys[i].captionUtf8);
        }
        return gbkCaptions;
    }();
    return list;
}

const std::string& softwareCaption() {
    static const std::string caption = gbk("软件定义");
    return caption;
}

const std::string& scoreCaption() {
    static const std::string caption = gbk("曲谱定义模式 - 按Esc使用软件定义");
    return caption;
}

// Everything before the last '/', or "." without one; "dat/vkb.vmi" gives "dat", and "/vkb.vmi"
// gives an empty string.
std::string parentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// The dot is appended even without a note, so the text always holds the vk before its first '.'.
std::string KeyMapEntry::tag() const {
    std::string text = std::to_string(vk) + ".";
    if (note) {
        text += std::to_string(*note);
    }
    return text;
}

KeyMapFiles KeyMapFiles::inDataDirectory() {
    return {userIniPath(), dataPath("dat/vkb.vmi")};
}

const std::string& KeyMap::loadedMessage() {
    static const std::string text =
        gbk("加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！  ");
    return text;
}

const std::string& KeyMap::refusedMessage() {
    static const std::string text = gbk("检测到定义文件存在超范围定义,加载定义已被终止！   ");
    return text;
}

const std::string& KeyMap::savedMessage() {
    static const std::string text = gbk("保存定义文件完毕！  ");
    return text;
}

const std::string& KeyMap::saveFailedMessage() {
    static const std::string text = gbk("定义文件保存失败,请检查该位置是否可写！  ");
    return text;
}

const std::string& KeyMap::defaultDescription() {
    static const std::string text =
        gbk(" 这是软件初始默认的按键定义，您可按自己的需要进行相应的修改。");
    return text;
}

// m_notes starts all unbound, and only keys whose built-in note is non-zero get bound, so a 0 in
// kDefaultKeys means unbound.
KeyMap::KeyMap(KeyMapFiles files, const std::atomic<bool>& quitting)
    : m_files(std::move(files)), m_quitting(quitting),
      m_definitionFile(m_files.defaultDefinitionFile), m_source{softwareCaption(), {}} {
    for (std::size_t i = 0; i < kKeyMapSize; ++i) {
        if (kDefaultKeys[i].note != 0) {
            m_notes[i] = kDefaultKeys[i].note;
        }
    }
}

// The bounds check comes before locking, so an out-of-range position returns none without touching
// the mutex.
std::optional<KeyMapEntry> KeyMap::entryAt(std::size_t position) const {
    if (position >= kKeyMapSize) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    return KeyMapEntry{position, kDefaultKeys[position].vk, m_notes[position],
                       captions()[position]};
}

// Scans in list order and locks only inside entryAt for the match, so the first key with a
// repeated vk wins.
std::optional<KeyMapEntry> KeyMap::findEntry(int vk) const {
    for (std::size_t i = 0; i < kKeyMapSize; ++i) {
        if (kDefaultKeys[i].vk == vk) {
            return entryAt(i);
        }
    }
    return std::nullopt;
}

// One lock spans the whole copy, so the list is a consistent snapshot even while setNotes runs on
// another thread.
std::vector<KeyMapEntry> KeyMap::entries() const {
    std::vector<KeyMapEntry> list;
    list.reserve(kKeyMapSize);
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < kKeyMapSize; ++i) {
        list.push_back({i, kDefaultKeys[i].vk, m_notes[i], captions()[i]});
    }
    return list;
}

// Reads only kDefaultKeys, so it needs neither an instance nor the lock; the rule that 0 means
// none matches the constructor.
std::vector<KeyMapEntry> KeyMap::builtInEntries() {
    std::vector<KeyMapEntry> list;
    list.reserve(kKeyMapSize);
    for (std::size_t i = 0; i < kKeyMapSize; ++i) {
        const int note = kDefaultKeys[i].note;
        list.push_back({i, kDefaultKeys[i].vk, note != 0 ? std::optional<int>(note) : std::nullopt,
                        captions()[i]});
    }
    return list;
}

// With default 0, a missing file, section or key all read as 0. The key name is the decimal vk, so
// vk 13 reads key "13". A walk cut short by quitting discards its partial reads.
std::optional<KeyMap::FileNotes> KeyMap::readNotes(const std::string& path) const {
    FileNotes notes{};
    for (std::size_t i = 0; i < kKeyMapSize; ++i) {
        if (m_quitting.load()) {
            return std::nullopt;
        }
        notes[i] = readProfileInt(path, kNotesSection, std::to_string(kDefaultKeys[i].vk), 0);
    }
    return notes;
}

// Notifies only after releasing the lock and only when some value differed, so applying the same
// file twice sends no second notice. Quitting stops the loop but keeps the changes already made,
// and those are still notified.
template <typename Accept> void KeyMap::setNotes(const FileNotes& notes, Accept accept) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < kKeyMapSize && !m_quitting.load(); ++i) {
            if (accept(notes[i]) && m_notes[i] != notes[i]) {
                m_notes[i] = notes[i];
                changed = true;
            }
        }
    }
    if (changed) {
        m_notifier.markState();
        m_notifier.flush();
    }
}

// Returns an empty message when quitting cut the read. Every value is checked, so one key at 128
// or -5 refuses the whole file. A 0 passes the check but is then skipped by the accept rule,
// leaving that key as it was.
DefinitionFileResult KeyMap::applyNotesFrom(const std::string& path) {
    std::optional<FileNotes> notes = readNotes(path);
    if (!notes) {
        return {false, {}};
    }
    // Checked before any key changes: a note the device cannot play would spill into the
    // neighbouring bytes of every message sent for it.
    for (int note : *notes) {
        if (note < 0 || note > kHighestMidiNote) {
            return {false, refusedMessage()};
        }
    }
    setNotes(*notes, [](int note) { return note != 0; });
    return {true, {}};
}

// The file is remembered only after applyNotesFrom succeeds, so a refused or interrupted load
// keeps the previous file remembered.
DefinitionFileResult KeyMap::loadDefinitionFile(const std::string& path) {
    DefinitionFileResult applied = applyNotesFrom(path);
    if (!applied.ok) {
        return applied;
    }
    rememberDefinitionFile(path);
    return {true, loadedMessage()};
}

// No range refusal here: each value outside 33..99 is skipped on its own, and because 0 is outside
// that range, keys absent from the file keep their notes.
void KeyMap::reapplyRemembered() {
    std::string path = definitionFile();
    if (!fileExists(path)) {
        return;
    }
    if (std::optional<FileNotes> notes = readNotes(path)) {
        setNotes(*notes, [](int note) {
            return note >= kLowestRememberedNote && note <= kHighestRememberedNote;
        });
    }
}

// Reapplying first puts the score's notes on top of the remembered map. A success replaces the
// empty message with "ok"; a failure keeps its refusal or empty message.
DefinitionFileResult KeyMap::applyDefinitionFile(const std::string& path) {
    reapplyRemembered();
    DefinitionFileResult applied = applyNotesFrom(path);
    if (applied.ok) {
        applied.message = "ok";
    }
    return applied;
}

// Quitting shortens the list, but what was collected is still written. The write happens outside
// the lock.
bool KeyMap::writeBoundKeys(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const KeyMapEntry& entry : entries()) {
        if (m_quitting.load()) {
            break;
        }
        if (entry.note) {
            values.emplace_back(std::to_string(entry.vk), std::to_string(*entry.note));
        }
    }
    return writeProfileStrings(path, kNotesSection, values);
}

// Because of the reapply, the saved map includes the remembered file's in-range values.
DefinitionFileResult KeyMap::saveDefinitionFile(const std::string& path) {
    reapplyRemembered();
    if (!writeBoundKeys(path)) {
        return {false, saveFailedMessage()};
    }
    return {true, savedMessage()};
}

// Reads admin/name from the remembered path after the reapply, and falls back to
// defaultDescription when that entry is absent.
std::string KeyMap::describeRemembered() {
    reapplyRemembered();
    return readProfileString(definitionFile(), kAdminSection, kNameKey, defaultDescription());
}

bool KeyMap::writeDefaultFile() {
    return writeBoundKeys(m_files.defaultDefinitionFile);
}

// The setting holds the pathToSettingText form, so the default file is matched by comparing texts,
// and any other value is turned back into a path. The quit check comes after the path is set. At
// that point the default file is written from the constructor's built-in notes, and only
// afterwards does describeRemembered reapply and read the remembered file.
std::string KeyMap::applyAtFirstActivation() {
    ensureDirectory(parentFolder(m_files.defaultDefinitionFile));
    const std::string defaultText = pathToSettingText(m_files.defaultDefinitionFile);
    std::string remembered =
        readProfileString(m_files.userIni, settingsSection(), kSettingsKey, defaultText);
    {
        std::lock_guard lock(m_mutex);
        // Recognised by its text: at the first start the default file is written only below.
        m_definitionFile = remembered == defaultText ? m_files.defaultDefinitionFile
                                                     : pathFromSettingText(remembered);
    }
    if (m_quitting.load()) {
        return {};
    }
    writeDefaultFile();
    return describeRemembered();
}

// The source switch is notified on its own, before reapplyRemembered changes any notes.
void KeyMap::returnToSoftwareDefinition() {
    setSoftwareDefinition();
    reapplyRemembered();
}

std::string KeyMap::definitionFile() const {
    std::lock_guard lock(m_mutex);
    return m_definitionFile;
}

// The in-memory path is set under the lock first; the settings write follows outside it.
void KeyMap::rememberDefinitionFile(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        m_definitionFile = path;
    }
    writeProfileString(m_files.userIni, settingsSection(), kSettingsKey, pathToSettingText(path));
}

DefinitionSource KeyMap::definitionSource() const {
    std::lock_guard lock(m_mutex);
    return m_source;
}

// Notifies even when the source was already the software definition.
void KeyMap::setSoftwareDefinition() {
    {
        std::lock_guard lock(m_mutex);
        m_source = {softwareCaption(), {}};
    }
    m_notifier.markState();
    m_notifier.flush();
}

void KeyMap::setScoreDefinition(const std::string& scorePath) {
    {
        std::lock_guard lock(m_mutex);
        m_source = {scoreCaption(), scorePath};
    }
    m_notifier.markState();
    m_notifier.flush();
}

} // namespace tastoria
