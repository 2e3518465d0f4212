/*
 * Picks the interface language from the saved User.ini entry, falling back to the desktop's locale
 * variables, and stores that fallback so it sticks; the section and key names are GBK texts built
 * once.
 */
#include "app/interface_language_setting.h"

#include "text/gbk.h"
#include "text/profile.h"

#include <algorithm>
#include <cstdlib>

namespace tastoria {
namespace {

const std::string& sectionName() {
    static const std::string name = gbk("初始化");
    return name;
}

const std::string& keyName() {
    static const std::string name = gbk("界面语言");
    return name;
}

// Unset and empty variables count alike, so an empty LC_ALL passes on to LC_MESSAGES.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

bool isOffered(const std::string& code, const std::vector<std::string>& available) {
    return code == kSourceLanguage ||
           std::find(available.begin(), available.end(), code) != available.end();
}

} // namespace

std::string desktopInterfaceLanguage(const char* lcAll, const char* lcMessages, const char* lang,
                                     const std::vector<std::string>& available) {
    const char* first = isSet(lcAll) ? lcAll : isSet(lcMessages) ? lcMessages : lang;
    if (!isSet(first)) {
        return kSourceLanguage;
    }
    // "pt_BR.UTF-8@euro": a translation for the language and territory ("pt_BR") first, then
    // one for the language ("pt").
    const std::string locale(first);
    // For "en_GB.UTF-8" the two candidates are "en_GB" then "en"; for "C" both are "C", which no
    // translation matches, giving the source language.
    for (const std::string& code : {locale.substr(0, locale.find_first_of(".@")),
                                    locale.substr(0, locale.find_first_of("_.@"))}) {
        if (!code.empty() &&
            std::find(available.begin(), available.end(), code) != available.end()) {
            return code;
        }
    }
    return kSourceLanguage;
}

std::string chosenInterfaceLanguage(const std::string& userIni,
                                    const std::vector<std::string>& available) {
    const std::string saved = savedInterfaceLanguage(userIni);
    // A translation that was dropped from available fails here and is replaced by the desktop's
    // choice.
    if (isOffered(saved, available)) {
        return saved;
    }
    const std::string desktop = desktopInterfaceLanguage(
        std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"), available);
    // The result of the save is not checked: the choice is returned either way, and the start
    // after a failed save chooses again.
    saveInterfaceLanguage(userIni, desktop);
    return desktop;
}

std::string savedInterfaceLanguage(const std::string& userIni) {
    return readProfileString(userIni, sectionName(), keyName(), std::string());
}

bool saveInterfaceLanguage(const std::string& userIni, const std::string& code) {
    return writeProfileString(userIni, sectionName(), keyName(), code);
}

} // namespace tastoria
