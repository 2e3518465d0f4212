/*
 * Checks where SoundFontLocator looks, in order: the environment path, then the folder's files
 * with a SoundFont extension sorted by name, then each system path in turn. It also checks that
 * the explanation names each place tried and each file skipped. The fixture writes the bare header
 * as a font.
 */
#include "sound/sound_font_locator.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

// The start of a SoundFont file: all that tells FluidSynth a file is one.
const std::string kSoundFontHeader = std::string("RIFF\x04\0\0\0sfbk", 12);

class SoundFontLocatorTest : public ::testing::Test {
protected:
    // The folder is made here, while the system font is already written by its member initialiser,
    // which relies on temp being built first.
    void SetUp() override { std::filesystem::create_directory(folder); }

    std::string soundFont(const std::string& path) {
        writeFile(path, kSoundFontHeader);
        return path;
    }

    TempDir temp;
    std::string folder = temp.file("soundfonts");
    std::string system = soundFont(temp.file("system.sf2"));
};

TEST_F(SoundFontLocatorTest, EnvironmentFirstThenFolderByNameThenSystem) {
    std::string fromEnvironment = soundFont(temp.file("mine.sf2"));
    std::string second = soundFont(folder + "/b.sf2");
    std::string first = soundFont(folder + "/a.SF3");
    // This file sorts before a.SF3 but lacks a SoundFont extension. a.SF3 is still found, so an
    // upper-case extension counts.
    writeFile(folder + "/0.txt", kSoundFontHeader); // not a SoundFont by its name

    SoundFontLookup lookup = SoundFontLocator(fromEnvironment, folder, {system}).locate();
    EXPECT_EQ(lookup.path, fromEnvironment);
    EXPECT_NE(lookup.explanation.find("TASTORIA_SOUNDFONT"), std::string::npos);

    lookup = SoundFontLocator("", folder, {system}).locate();
    EXPECT_EQ(lookup.path, first);
    EXPECT_NE(lookup.explanation.find(folder), std::string::npos);

    std::filesystem::remove(first);
    std::filesystem::remove(second);
    // The missing first system path is passed over for the next.
    lookup = SoundFontLocator("", folder, {temp.file("missing.sf2"), system}).locate();
    EXPECT_EQ(lookup.path, system);
    EXPECT_NE(lookup.explanation.find(system), std::string::npos);
}

TEST_F(SoundFontLocatorTest, SkipsWhatIsNotASoundFontAndSaysSo) {
    std::string broken = folder + "/a-broken.sf2";
    writeFile(broken, "not a SoundFont");
    std::string good = soundFont(folder + "/b-good.sf2");

    // The environment names a file that does not exist, and a-broken.sf2 sorts first but lacks the
    // header, so b-good.sf2 is found.
    SoundFontLookup lookup = SoundFontLocator(temp.file("typo.sf2"), folder, {system}).locate();
    EXPECT_EQ(lookup.path, good);
    EXPECT_NE(lookup.explanation.find("TASTORIA_SOUNDFONT=" + temp.file("typo.sf2")),
              std::string::npos);
    EXPECT_NE(lookup.explanation.find(broken), std::string::npos);
}

TEST_F(SoundFontLocatorTest, NoneFoundExplainsHowToGetOne) {
    SoundFontLookup lookup =
        SoundFontLocator("", temp.file("no-such-folder"), {temp.file("missing.sf2")}).locate();
    // With nothing found the path is empty, and the explanation lists each place tried and how to
    // get a font.
    EXPECT_FALSE(lookup.found());
    EXPECT_EQ(lookup.path, "");
    for (const std::string& hint :
         {std::string("timgm6mb-soundfont"), std::string("TASTORIA_SOUNDFONT"),
          temp.file("no-such-folder"), temp.file("missing.sf2")}) {
        EXPECT_NE(lookup.explanation.find(hint), std::string::npos) << hint;
    }
}

TEST_F(SoundFontLocatorTest, UsualPlacesAreTheEnvironmentAndTheDataDirectory) {
    // With TASTORIA_HOME at temp and TASTORIA_SOUNDFONT empty, the default locator finds the font
    // in the soundfonts folder beneath it. Setting the variable then takes precedence.
    ScopedEnv home("TASTORIA_HOME", temp.path());
    ScopedEnv unset("TASTORIA_SOUNDFONT", "");
    std::string inData = soundFont(folder + "/piano.sf2");
    EXPECT_EQ(SoundFontLocator().locate().path, inData);

    ScopedEnv chosen("TASTORIA_SOUNDFONT", system);
    EXPECT_EQ(SoundFontLocator().locate().path, system);
}

} // namespace
} // namespace tastoria
