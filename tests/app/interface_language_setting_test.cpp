/*
 * Tests the interface language choice. The locale variables are read in the order LC_ALL,
 * LC_MESSAGES, LANG, and the first that is set wins. Its value is matched against the shipped
 * translations, with zh_CN when nothing matches. The first choice is then kept in User.ini, so
 * later desktop changes leave it alone.
 */
#include "app/interface_language_setting.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// zh_CN needs no entry: the cases show it is chosen whenever no shipped translation matches.
const std::vector<std::string> kShipped = {"en"};

TEST(InterfaceLanguageSetting, FollowsTheFirstSetLocaleVariable) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "en", "en"},
        {nullptr, nullptr, "en_GB@euro", "en"},
        {nullptr, nullptr, "zh_CN.UTF-8", "zh_CN"},
        {nullptr, nullptr, "de_DE.UTF-8", "zh_CN"}, // no German translation: Chinese as before
        {nullptr, nullptr, nullptr, "zh_CN"},
        {nullptr, nullptr, "C", "zh_CN"},
        {nullptr, nullptr, "POSIX", "zh_CN"},
        {nullptr, nullptr, "C.UTF-8", "zh_CN"},
        {nullptr, nullptr, "", "zh_CN"},
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "zh_CN"}, // LC_ALL comes first
        {"", "en_US.UTF-8", "zh_CN.UTF-8", "en"},               // an empty one counts as unset
        {nullptr, "C", "en_US.UTF-8", "zh_CN"},
        {"english", nullptr, nullptr, "zh_CN"}, // begins with "en", but names no language code
    };
    // The encoding after '.' and the modifier after '@' are ignored, and C, POSIX and C.UTF-8 name
    // no language.
    for (const Case& c : cases) {
        EXPECT_EQ(desktopInterfaceLanguage(c.lcAll, c.lcMessages, c.lang, kShipped), c.expected)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcMessages ? c.lcMessages : "-") << ' '
            << (c.lang ? c.lang : "-");
    }
    EXPECT_EQ(desktopInterfaceLanguage(nullptr, nullptr, "en_US.UTF-8", {}), "zh_CN")
        << "no English translation shipped";
    const std::vector<std::string> more = {"en", "pt", "pt_BR"};
    // pt_BR.UTF-8 matches the shipped pt_BR whole, while pt_PT.UTF-8 has no exact match and falls
    // back to its language part, pt.
    EXPECT_EQ(desktopInterfaceLanguage(nullptr, nullptr, "pt_BR.UTF-8", more), "pt_BR");
    EXPECT_EQ(desktopInterfaceLanguage(nullptr, nullptr, "pt_PT.UTF-8", more), "pt");
}

TEST(InterfaceLanguageSetting, TheFirstStartChoiceIsKeptWhateverTheDesktopSaysLater) {
    test::TempDir dir;
    const std::string ini = dir.file("User.ini");
    {
        // Empty LC_ALL and LC_MESSAGES count as unset, so LANG decides, and en_AU gives en through
        // its language part.
        const test::ScopedEnv lcAll("LC_ALL", "");
        const test::ScopedEnv lcMessages("LC_MESSAGES", "");
        const test::ScopedEnv lang("LANG", "en_AU.UTF-8");
        EXPECT_EQ(chosenInterfaceLanguage(ini, kShipped), "en");
    }
    // The first choice is written at once under [初始化] 界面语言.
    EXPECT_EQ(test::readFile(ini), gbk("[初始化]\r\n界面语言=en\r\n"));
    {
        const test::ScopedEnv lang("LANG", "zh_CN.UTF-8");
        // The saved en outranks the now Chinese LANG.
        EXPECT_EQ(chosenInterfaceLanguage(ini, kShipped), "en");
        // The user's own choice in the settings window.
        ASSERT_TRUE(saveInterfaceLanguage(ini, "zh_CN"));
        const test::ScopedEnv english("LANG", "en_US.UTF-8");
        // Now the saved zh_CN outranks an English LANG.
        EXPECT_EQ(chosenInterfaceLanguage(ini, kShipped), "zh_CN");
    }
    // A saved translation that is no longer shipped falls back to the desktop's language.
    ASSERT_TRUE(writeProfileString(ini, gbk("初始化"), gbk("界面语言"), "fr"));
    const test::ScopedEnv lcAll("LC_ALL", "C");
    // LC_ALL=C names no language, so fr, no longer shipped, gives way to zh_CN, and that choice
    // replaces fr in the file.
    EXPECT_EQ(chosenInterfaceLanguage(ini, kShipped), "zh_CN");
    EXPECT_EQ(savedInterfaceLanguage(ini), "zh_CN");
}

} // namespace
} // namespace tastoria
