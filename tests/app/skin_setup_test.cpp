/*
 * Checks how SkinSetup attaches a skin through a recording engine and applies the hue, menu and
 * glass values from the GBK-encoded skin section of User.ini, and how SkinSettings writes those
 * values. The engine logs each call as a line, and the callback given to SkinSetup logs
 * "pictures". The expected lists therefore fix both the calls and their order.
 */
#include "app/skin_setup.h"
#include "support/recording_skin_engine.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tastoria {
namespace {

class SkinSetupTest : public ::testing::Test {
protected:
    SkinSetup setup() {
        return SkinSetup(engine, SkinSettings(ini), "/skins/aero.she",
                         [this] { engine.calls.push_back("pictures"); });
    }
    // The default "?" tells a missing key apart from one cleared to an empty value.
    std::string style() const { return readProfileString(ini, gbk("皮肤"), gbk("风格"), "?"); }

    test::TempDir dir;
    std::string ini = dir.file("User.ini");
    test::RecordingSkinEngine engine;
};

TEST_F(SkinSetupTest, WithoutTheSectionTheDefaultSkinGetsTheDefaultValues) {
    setup().applySkin();
    const std::vector<std::string> expected = {
        "attach /skins/aero.she []",  "aero 1",  "hsv 0,0,0", "menu 255",
        "glass 120,0,8,10,0,0,0,0,0", "pictures"};
    // The defaults are hsv 0,0,0, menu 255 and glass beginning at 120, with the pictures callback
    // called last.
    EXPECT_EQ(engine.calls, expected);
    EXPECT_FALSE(std::filesystem::exists(ini)) << "nothing to clear, nothing written";
}

TEST_F(SkinSetupTest, StoredSkinIsAttachedWhenItExistsAndTheEngineTakesIt) {
    const std::string chosen = dir.file("dark.she");
    test::writeFile(chosen, "skin");
    const struct {
        bool accepted;
        std::string firstAttach;
        std::string styleAfter;
    } cases[] = {
        {true, "attach " + chosen + " []", chosen},
        // Refused by the engine: the default skin instead, the setting cleared.
        {false, "attach " + chosen + " []", ""},
    };
    for (const auto& c : cases) {
        engine.calls.clear();
        // An empty accepted list makes the engine refuse the chosen skin.
        engine.accepted =
            c.accepted ? std::vector<std::string>{chosen} : std::vector<std::string>{};
        SkinSettings(ini).setStyle(chosen);
        setup().applySkin();
        ASSERT_GE(engine.calls.size(), 2u);
        EXPECT_EQ(engine.calls[0], c.firstAttach);
        // After acceptance the setup goes on to "aero 1". After a refusal it attaches the default
        // skin next.
        EXPECT_EQ(engine.calls[1], c.accepted ? "aero 1" : "attach /skins/aero.she []");
        EXPECT_EQ(style(), c.styleAfter);
    }
}

TEST_F(SkinSetupTest, DeletedStoredSkinFallsBackToTheDefaultWithoutAskingTheEngine) {
    SkinSettings(ini).setStyle(dir.file("deleted.she"));
    // The stored file does not exist, so the first call already attaches the default and the
    // setting is emptied.
    setup().applySkin();
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.front(), "attach /skins/aero.she []");
    EXPECT_EQ(style(), "");
}

TEST_F(SkinSetupTest, AdjustmentsReadEveryStoredValueAsAtoiDoes) {
    const std::pair<const char*, const char*> stored[] = {
        {"色调", "90"},        {"饱和度", "40x"},      {"色度", ""},
        {"Aero透明度", "200"}, {"Aero阴影大小", "3"},  {"Aero阴影锐度", "12"},
        {"Aero阴影亮度", "7"}, {"Aero红", "1"},        {"Aero绿", "2"},
        {"Aero蓝", "abc"},     {"菜单透明度", " 180"},
    };
    for (const auto& [key, value] : stored) {
        ASSERT_TRUE(writeProfileString(ini, gbk("皮肤"), gbk(key), value));
    }
    setup().applySkinAdjustments();
    // An empty value takes the default; letters read as 0.
    const std::vector<std::string> expected = {"hsv 90,40,0", "menu 180",
                                               "glass 200,7,12,3,0,0,1,2,0", "pictures"};
    EXPECT_EQ(engine.calls, expected);
}

TEST(SkinSettings, WritesEachValueAsDecimalTextAtOnce) {
    test::TempDir dir;
    const SkinSettings settings(dir.file("User.ini"));
    settings.setValue(SkinValue::Hue, 90);
    settings.setValue(SkinValue::MenuOpacity, 0);
    // Each setValue writes the file at once, in GBK with CRLF line ends and the section header
    // only once.
    EXPECT_EQ(test::readFile(dir.file("User.ini")), gbk("[皮肤]\r\n色调=90\r\n菜单透明度=0\r\n"));
    EXPECT_EQ(settings.value(SkinValue::Hue), 90);
    // A value never written reads as its default, 120 for glass transparency.
    EXPECT_EQ(settings.value(SkinValue::GlassTransparency), 120);
}

} // namespace
} // namespace tastoria
