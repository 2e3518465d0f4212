// The skin in the running program: attached at the window's creation, the look values applied
// again at the first activation and after a score file loads, the decorative pictures shaped,
// and "&M.界面设置" opening "界面参数调整".
#include "app/skin_settings.h"
#include "library/score_file_format.h"
#include "modal_answers.h"
#include "program_fixture.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"
#include "ui/skin/interface_settings_window.h"
#include "ui/skin/skin_colours.h"
#include "ui/skin/skin_controls.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

namespace tastoria {
namespace {

using test::u;

class ProgramSkinTest : public test::ProgramTest {
protected:
    std::string stored(const char* key) {
        return readProfileString(dir.file("User.ini"), gbk("皮肤"), gbk(key), "");
    }
    SkinEngine& engine() { return program->skin().engine(); }
};

TEST_F(ProgramSkinTest, WithoutSettingsTheDefaultSkinIsAttachedAndTheStoredNameCleared) {
    start();
    ASSERT_TRUE(engine().skin().has_value());
    EXPECT_EQ(engine().skin()->name, u("Aero"));
    EXPECT_TRUE(engine().aero());
    EXPECT_EQ(engine().menuAlpha(), 255);
    EXPECT_EQ(engine().glass().transparency, 120);
    EXPECT_EQ(stored("风格"), "");
    for (const char* name : {"图片框4", "图片框1"}) {
        auto* picture = named<QLabel>(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->mask().isEmpty()) << name;
        EXPECT_FALSE(picture->mask().contains(QPoint(3, 3))) << name;
    }
}

TEST_F(ProgramSkinTest, StoredSkinIsUsedAndADeletedOneFallsBack) {
    const std::string dark = programSkinFolder() + "/midnight.she";
    writeUserIni("皮肤", "风格", dark);
    start();
    EXPECT_EQ(engine().skin()->name, u("Midnight"));
    EXPECT_EQ(stored("风格"), dark);
    program.reset();

    writeUserIni("皮肤", "风格", dir.file("deleted.she"));
    start();
    EXPECT_EQ(engine().skin()->name, u("Aero"));
    EXPECT_EQ(stored("风格"), "");
}

TEST_F(ProgramSkinTest, LoadingAScoreFileAppliesTheStoredValuesAgain) {
    start();
    EXPECT_EQ(engine().hsv().hue, 0);
    writeUserIni("皮肤", "色调", "90");
    writeUserIni("皮肤", "菜单透明度", "200");
    ScoreFileFields fields{gbk("小明"), "qwe", "150", "4", "0", {}, {}};
    const std::string path = dir.file("song.vkb");
    test::writeFile(path, buildScoreFile(fields, gbk("普通单音")).bytes);
    program->openAndPlayScore(path);
    EXPECT_EQ(engine().hsv().hue, 90);
    EXPECT_EQ(engine().menuAlpha(), 200);
}

// A skin may give the keyboard picture a deck of its own; one that gives none shows the
// program's own, also after another skin's.
TEST_F(ProgramSkinTest, TheKeyboardDeckIsTheSkinsOrTheProgramsOwn) {
    writeUserIni("皮肤", "风格", programSkinFolder() + "/porcelain.she");
    start();
    KeyboardPicture* picture = program->window().keyboardPicture();
    EXPECT_EQ(picture->deck(), std::pair(QColor(0x2a, 0x4a, 0x9e), QColor(0x1a, 0x32, 0x72)));
    writeUserIni("皮肤", "风格", programSkinFolder() + "/aero.she");
    program->skin().applySkin();
    EXPECT_EQ(picture->deck(), KeyboardPicture::ownDeck());
}

// Practice's colours follow the skin on both pictures, and the program's own come back with a
// skin that sets none.
TEST_F(ProgramSkinTest, PracticeColoursAreTheSkinsOrTheProgramsOwn) {
    writeUserIni("皮肤", "风格", programSkinFolder() + "/midnight.she");
    start();
    KeyboardPicture* picture = program->window().keyboardPicture();
    PianoStripView* strip = program->window().pianoStrip();
    EXPECT_EQ(picture->guideColours().next, QColor(0x4c, 0x9a, 0xff));
    EXPECT_EQ(strip->guideColours(), picture->guideColours());
    writeUserIni("皮肤", "风格", programSkinFolder() + "/aero.she");
    program->skin().applySkin();
    EXPECT_EQ(picture->guideColours(), GuideColours{});
    EXPECT_EQ(strip->guideColours(), GuideColours{});
}

TEST_F(ProgramSkinTest, InterfaceSettingsCommandOpensTheWindowModally) {
    start();
    bool opened = false;
    QObject::connect(&program->skin(), &SkinControls::interfaceSettingsOpened,
                     [&opened](InterfaceSettingsWindow* window) {
                         opened = true;
                         EXPECT_EQ(window->windowTitle(), u("界面参数调整"));
                         QTimer::singleShot(0, window, [window] {
                             EXPECT_TRUE(window->isModal());
                             window->reject();
                         });
                     });
    menuItem("V&.功能", "&M.界面设置")->trigger();
    EXPECT_TRUE(opened);
}

// The font and colour a user chose for the score box are the user's: neither a skin chosen
// while the program runs nor the look values applied again after a score loads take them back.
TEST_F(ProgramSkinTest, TheScoreBoxKeepsTheChosenFontAndColourThroughSkinChanges) {
    start();
    closesMessageBoxes = false;
    auto* box = named<QPlainTextEdit>("曲谱编辑框");
    const QFont own = box->font();
    EXPECT_EQ(own.pointSizeF(), 10.5) << "the box's own size at the start, not the skin's";

    QFont chosen = own;
    chosen.setPointSize(20);
    chosen.setStrikeOut(true);
    const QColor red(200, 0, 0);
    {
        test::ModalAnswers answers;
        answers.font = {chosen, red};
        menuItem("曲谱框", "T&.字体设置")->trigger();
    }
    auto expectChosen = [&](const char* after) {
        EXPECT_EQ(box->font().pointSize(), 20) << after;
        EXPECT_TRUE(box->font().strikeOut()) << after;
        EXPECT_EQ(box->palette().color(QPalette::Text), red) << after;
    };
    expectChosen("the dialog");

    writeUserIni("皮肤", "风格", programSkinFolder() + "/midnight.she");
    program->skin().applySkin();
    settle();
    ASSERT_EQ(engine().skin()->name, u("Midnight"));
    expectChosen("choosing a skin");

    writeUserIni("皮肤", "色调", "90");
    ScoreFileFields fields{gbk("小明"), "qwe", "150", "4", "0", {}, {}};
    const std::string path = dir.file("song.vkb");
    test::writeFile(path, buildScoreFile(fields, gbk("普通单音")).bytes);
    program->openAndPlayScore(path);
    settle();
    ASSERT_EQ(engine().hsv().hue, 90);
    expectChosen("a score loading");
}

// Every shipped skin, at the extremes of the colour sliders too, keeps text readable on the
// surfaces it sits on. With TASTORIA_SCREENSHOT_DIR set the window and "界面参数调整" are saved
// there in every skin (scripts/screenshots.sh).
class WindowLookSkins : public ProgramSkinTest {};

TEST_F(WindowLookSkins, EveryShippedSkinKeepsTextReadable) {
    const QString shots = qEnvironmentVariable("TASTORIA_SCREENSHOT_DIR");
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight},
    };
    for (const char* skin : {"aero", "midnight", "porcelain"}) {
        writeUserIni("皮肤", "风格", programSkinFolder() + "/" + skin + ".she");
        start();
        ASSERT_EQ(stored("风格"), programSkinFolder() + "/" + skin + ".she");
        for (const HsvShift shift : {HsvShift{0, 0, 0}, HsvShift{180, 100, 100}}) {
            engine().adjustHsv(shift.hue, shift.saturation, shift.brightness);
            const QPalette palette = QApplication::palette();
            for (const auto& [text, ground] : pairs) {
                EXPECT_GE(contrastRatio(palette.color(text), palette.color(ground)), 4.5)
                    << skin << " roles " << text << " on " << ground << " brightness "
                    << shift.brightness;
            }
        }
        engine().adjustHsv(0, 0, 0);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            settle();
            EXPECT_TRUE(program->window().grab().save(shots + u("/skin-%1.png").arg(skin)));
            InterfaceSettingsWindow settings(
                SkinSettings(dir.file("User.ini")), engine(), [] {},
                [](QWidget*) { return std::nullopt; });
            settings.show();
            settle();
            EXPECT_TRUE(settings.grab().save(shots + u("/skin-%1-settings.png").arg(skin)));
        }
        program.reset();
    }
}

} // namespace
} // namespace tastoria
