/*
 * Reads and writes the skin section of the user's ini file one key at a time, and finds the
 * shipped skin folder, the user's skin folder and the default skin file. Key names are kept as
 * UTF-8 and converted to GBK on each call. No value is cached, so every read goes to the file.
 * SkinSetup reads its path and look values through this class.
 */
#include "app/skin_settings.h"

#include "base/paths.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/path_text.h"
#include "text/profile.h"

namespace tastoria {
namespace {

// The section and style key names are converted to GBK once and kept in function-local statics,
// which are built on first use.
const std::string& section() {
    static const std::string name = gbk("皮肤");
    return name;
}

const std::string& styleKey() {
    static const std::string name = gbk("风格");
    return name;
}

} // namespace

int SkinSettings::value(SkinValue which) const {
    const SkinValueKey& key = skinValueKey(which);
    return readProfileInt(m_userIni, section(), gbk(key.key), key.defaultValue);
}

void SkinSettings::setValue(SkinValue which, int value) const {
    writeProfileString(m_userIni, section(), gbk(skinValueKey(which).key), std::to_string(value));
}

std::string SkinSettings::style() const {
    const std::string text = readProfileString(m_userIni, section(), styleKey(), "");
    // An empty entry means no chosen skin. It is returned empty instead of being passed to
    // pathFromSettingText, so style() gives "" and the caller falls back to the default skin.
    return text.empty() ? std::string() : pathFromSettingText(text);
}

void SkinSettings::setStyle(const std::string& path) const {
    writeProfileString(m_userIni, section(), styleKey(), pathToSettingText(path));
}

void SkinSettings::clearStyle() const {
    // The key is read first, so no empty style key is written to a file that holds no skin name.
    if (!readProfileString(m_userIni, section(), styleKey(), "").empty()) {
        writeProfileString(m_userIni, section(), styleKey(), "");
    }
}

std::string programSkinFolder() {
    return resourcesDirectory() + "/skins";
}

std::string userSkinFolder() {
    return dataPath("skins");
}

std::string defaultSkinFile() {
    const std::string shipped = programSkinFolder() + "/aero.she";
    const std::string own = userSkinFolder() + "/aero.she";
    // The shipped file wins whenever it exists. The user's file is taken only when the shipped one
    // is missing and the user's exists. When both are missing, the shipped path is still returned.
    return fileExists(shipped) || !fileExists(own) ? shipped : own;
}

} // namespace tastoria
