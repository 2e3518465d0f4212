#pragma once

#include <string>
#include <vector>

// The language of the window's texts, kept in User.ini under "初始化" / "界面语言" as a language
// code: "zh_CN" for the interface's own Chinese, or the code of a shipped translation ("en").
// The setting changes only what the windows show: file contents, score words, server replies
// and the command-line program's texts stay as they are.
namespace tastoria {

// The code of the interface's own texts, which need no translation.
inline constexpr const char* kSourceLanguage = "zh_CN";

// The language the desktop asks for, as the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty names it: a translation in available for that value's language and territory
// ("pt_BR" for "pt_BR.UTF-8") or else its language ("en" for "en_GB.UTF-8"); otherwise the
// source language (also for no locale, "C" and "POSIX").
// Null pointers stand for unset variables.
std::string desktopInterfaceLanguage(const char* lcAll, const char* lcMessages, const char* lang,
                                     const std::vector<std::string>& available);

// The saved language when it is the source or one of available; otherwise (a first start, or a
// translation that is no longer shipped) the desktop's, which is saved so that later starts keep
// it whatever the desktop says then. Reads the process environment.
std::string chosenInterfaceLanguage(const std::string& userIni,
                                    const std::vector<std::string>& available);

// The saved code, empty when there is none.
std::string savedInterfaceLanguage(const std::string& userIni);
// False when User.ini cannot be written.
bool saveInterfaceLanguage(const std::string& userIni, const std::string& code);

} // namespace tastoria
