#include "library/score_file.h"

#include "base/paths.h"
#include "keyboard/default_key_map.h"
#include "score/note_code_form.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

constexpr int kAuthorNoticeIcon = 1;
constexpr std::size_t kCaptionDroppedCharacters = 4; // the name's ".vkb"

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// text without its last count characters (GBK); empty when it has no more than that.
std::string withoutLastCharacters(std::string_view text, std::size_t count) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) {
        starts.push_back(i);
    }
    return starts.size() <= count ? std::string()
                                  : std::string(text.substr(0, starts[starts.size() - count]));
}

const std::string& errorTitle() {
    static const std::string title = gbk("错误");
    return title;
}

} // namespace

ScoreFile::ScoreFile(ScoreFileServices services, const std::string& baseCaption)
    : m_host(services.host), m_keyMap(services.keyMap), m_keyboard(services.keyboard),
      m_notifier(services.notifier), m_quitting(services.quitting), m_baseCaption(baseCaption),
      m_defaultDefinitionFile(m_keyMap.files().defaultDefinitionFile),
      m_sideFolder(folderOf(m_defaultDefinitionFile)) {}

const std::array<std::string, 4>& ScoreFile::categories() {
    static const std::array<std::string, 4> list = {gbk("普通单音"), gbk("普通和弦"),
                                                    gbk("复杂和弦"), gbk("高难欣赏")};
    return list;
}

// The score is encoded under the default definition file's map, so that the stored notes are
// those of the keys as the program ships them, whatever map the user plays with.
BuiltScoreFile ScoreFile::build(std::string_view author, std::string_view category) {
    m_keyMap.loadDefinitionFile(m_defaultDefinitionFile);
    ScoreFileFields fields;
    fields.author = author;
    fields.text = m_host.editorText();
    fields.encodedScore = NoteCodeForm(m_keyMap.entries(), m_quitting).encodeScore(fields.text);
    fields.speed = m_host.speedText();
    const PerformanceState performance = m_keyboard.performanceState();
    fields.transposition = std::to_string(performance.transpositionPosition);
    fields.instrument = std::to_string(performance.instrument);
    if (m_keyMap.definitionSource().isScoreDefinition()) {
        m_keyMap.loadDefinitionFile(m_scoreDefinitionFile);
    } else {
        m_keyMap.reapplyRemembered();
    }
    fields.keyMap = definitionText();
    BuiltScoreFile built = buildScoreFile(fields, category);
    m_lastChecksum = built.checksum;
    return built;
}

bool ScoreFile::load(const std::string& requestedPath, bool stopAutoPlay) {
    if ((stopAutoPlay || requestedPath.empty()) && m_host.isAutoPlaying()) {
        m_host.stopAutoPlay();
    }
    std::string path = requestedPath;
    if (path.empty()) {
        std::optional<std::string> chosen = m_host.chooseFileToOpen();
        if (!chosen) {
            return false;
        }
        path = std::move(*chosen);
        m_host.collapseLibrary();
    }
    const std::optional<std::string> problem = open(path);
    if (problem) {
        m_host.showMessage(*problem, errorTitle(), ScoreFileHost::MessageIcon::Warning, {});
    }
    return !problem;
}

// The score opens as it always does (an older file is rewritten on the way, which takes the key
// map through the default file), then the key map returns to what it was: the remembered file,
// and the score's own map when one was in force.
std::optional<std::string> ScoreFile::reload(const std::string& path) {
    const std::string remembered = m_keyMap.definitionFile();
    const DefinitionSource source = m_keyMap.definitionSource();
    const std::string scoreDefinition = m_scoreDefinitionFile;
    const std::optional<std::string> problem = open(path);
    if (problem) {
        return problem;
    }
    if (m_keyMap.definitionFile() != remembered) {
        m_keyMap.rememberDefinitionFile(remembered);
    }
    if (source.isScoreDefinition()) {
        m_keyMap.applyDefinitionFile(scoreDefinition);
        m_keyMap.setScoreDefinition(source.scorePath);
    } else {
        m_keyMap.returnToSoftwareDefinition();
    }
    m_scoreDefinitionFile = scoreDefinition;
    return std::nullopt;
}

// The steps of every opening; the problem's message when the file is refused.
std::optional<std::string> ScoreFile::open(const std::string& path) {
    // The text for the box is made while the file's checksum is computed; it is shown only when
    // the file is accepted.
    std::string shownText;
    const ScoreFileReading reading = readScoreFile(
        readFileBytes(path).value_or(std::string()),
        [&](const ScoreFileContents& unchecked) { shownText = textToShow(unchecked); });
    if (!reading.contents) {
        return scoreFileProblemMessage(reading.problem);
    }
    const ScoreFileContents& score = *reading.contents;
    showScore(score, std::move(shownText));
    applyScoreKeyMap(path, score);
    if (!score.author().empty()) {
        m_notifier.show(gbk("本曲谱由 ") + score.author() + gbk(" 编辑制作"), kAuthorNoticeIcon);
    }
    if (!score.isComplete()) {
        rewriteOlderFile(path, score);
    }
    m_host.setCaption(captionFor(path));
    m_host.lockEditor();
    return std::nullopt;
}

// The note-code form is decoded with the map in force now, before the score's own map is
// applied: it gives the keys that play the stored notes on the keyboard as it is.
std::string ScoreFile::textToShow(const ScoreFileContents& score) const {
    const std::string* encoded = score.encodedScore();
    return encoded != nullptr ? NoteCodeForm(m_keyMap.entries(), m_quitting).decodeScore(*encoded)
                              : score.text();
}

void ScoreFile::showScore(const ScoreFileContents& score, std::string text) {
    m_host.setEditorText(std::move(text));
    m_host.setSpeedText(score.speedText());
    m_keyboard.setTranspositionPosition(score.transpositionPosition());
    // An index beyond the instrument list keeps the default, the first instrument.
    if (!m_keyboard.setInstrumentSelection(score.instrumentIndex())) {
        m_keyboard.setInstrumentSelection(0);
    }
    m_keyboard.applyInstrumentSelection();
    m_keyboard.applyTransposition();
}

// The side file is written only when it does not exist yet: changes made to it since (with the
// key-map editor) outlive later loads, and the next save embeds them.
void ScoreFile::applyScoreKeyMap(const std::string& path, const ScoreFileContents& score) {
    const std::string side = sideFile(score.checksum);
    if (const std::string* keyMapText = score.keyMapText()) {
        if (!fileExists(side) && ensureDirectory(m_sideFolder)) {
            writeFileAtomically(side, *keyMapText);
        }
        m_keyMap.applyDefinitionFile(side);
    }
    m_scoreDefinitionFile = side;
    m_keyMap.setScoreDefinition(path);
}

// An older file is written again in the complete form. Its side file did not exist under the
// checksum it was loaded with, so the new file carries no key map yet; the default map goes into
// the side file of the new checksum, and the next load embeds it. A file that would not read
// back is left as it is.
void ScoreFile::rewriteOlderFile(const std::string& path, const ScoreFileContents& score) {
    const BuiltScoreFile built = build(score.author(), score.category);
    if (built.readsBack) {
        writeFileAtomically(path, built.bytes);
    }
    m_scoreDefinitionFile = sideFile(built.checksum);
    if (ensureDirectory(m_sideFolder)) {
        writeFileAtomically(m_scoreDefinitionFile, kDefaultMapText);
    }
    m_keyMap.applyDefinitionFile(m_scoreDefinitionFile);
}

std::string ScoreFile::sideFile(std::string_view checksum) const {
    return m_sideFolder + "/" + std::string(checksum) + ".vmi";
}

// The side file's text as a text: up to its first zero byte.
std::string ScoreFile::definitionText() const {
    if (m_scoreDefinitionFile.empty()) {
        return {};
    }
    std::string text = readFileBytes(m_scoreDefinitionFile).value_or(std::string());
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

// "<base caption> - [ <file name without its last four characters> ]": the file name of
// 小星星.vkb shows as 小星星, and a name without an extension loses four characters all the same.
std::string ScoreFile::captionFor(const std::string& path) const {
    return m_baseCaption + " - [ " +
           withoutLastCharacters(utf8ToGbk(lastComponent(path)), kCaptionDroppedCharacters) + " ]";
}

void ScoreFile::save() {
    std::optional<std::string> path = m_host.chooseFileToSave();
    if (!path) {
        return;
    }
    m_host.runSaveWindow(m_authorNickname, m_saveCategory, [this, &path] { writeSave(*path); });
}

void ScoreFile::writeSave(const std::string& path) {
    static const std::string title = gbk("提示");
    const BuiltScoreFile built = build(m_authorNickname, m_saveCategory);
    if (!built.readsBack) {
        m_host.showMessage(gbk("曲谱存档失败!   "), title, ScoreFileHost::MessageIcon::None,
                           gbk("曲谱或作者昵称中含有曲谱文件的分隔符“||”或“m&#&m”，或含有"
                               "无法存入曲谱文件的字符，请修改后再存档。"));
        return;
    }
    if (!writeFileAtomically(path, built.bytes)) {
        m_host.showMessage(gbk("曲谱存档失败!   "), title, ScoreFileHost::MessageIcon::None,
                           gbk("无法写入文件：") + utf8ToGbk(path));
        return;
    }
    m_host.showMessage(gbk("曲谱存档完毕!   "), title, ScoreFileHost::MessageIcon::None, {});
}

} // namespace tastoria
