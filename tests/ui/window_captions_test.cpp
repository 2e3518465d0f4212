// Every caption of every window the program opens reads whole in every shipped skin and in every
// language of the interface (Chinese and each shipped translation): the walk
// opens each window and dialog through the menus and buttons, as a user would, and measures the
// text of each button, label, check box, radio button, group box and list box against its room.
#include "app/skin_settings.h"
#include "caption_check.h"
#include "program_fixture.h"
#include "sound/system_midi_devices.h"
#include "ui/frame/interface_language.h"
#include "ui/frame/main_menus.h"
#include "window_tour.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>
#include <gmock/gmock.h>
#include <iostream>

namespace tastoria {
namespace {

using test::u;

// The skin files shipped in resources/skins, by name without ".she".
std::vector<std::string> shippedSkins() {
    std::vector<std::string> names;
    const QDir folder(QString::fromStdString(programSkinFolder()));
    for (const QString& file : folder.entryList({u("*.she")}, QDir::Files, QDir::Name)) {
        names.push_back(file.chopped(4).toStdString());
    }
    return names;
}

// The interface's languages: Chinese and every shipped translation.
std::vector<std::string> interfaceLanguages() {
    std::vector<std::string> codes;
    for (const QString& code : InterfaceLanguage::offered()) {
        codes.push_back(code.toStdString());
    }
    return codes;
}

// As the program runs: in the language of the test (Qt's own dialogs too), the device list with
// the program's names. Parameters: language, skin.
class EveryWindowCaption
    : public test::ProgramTest,
      public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        language = std::make_unique<InterfaceLanguage>(
            *qApp, QString::fromStdString(std::get<0>(GetParam())));
    }
    void TearDown() override {
        ProgramTest::TearDown();
        language.reset();
    }

    std::unique_ptr<InterfaceLanguage> language;
};

TEST_P(EveryWindowCaption, ReadsWholeInTheSkin) {
    const std::string& languageCode = std::get<0>(GetParam());
    const std::string& skinName = std::get<1>(GetParam());
    const std::string skin = programSkinFolder() + "/" + skinName + ".she";
    writeUserIni("皮肤", "风格", skin);
    deviceNames = std::make_shared<SystemMidiDevices>();
    start();
    closesMessageBoxes = false;
    ASSERT_EQ(program->skin().engine().skin()->name.toLower().toStdString(), skinName);
    // With TASTORIA_SCREENSHOT_DIR set every window is saved there as the walk shows it
    // (scripts/screenshots.sh).
    const QString shots = qEnvironmentVariable("TASTORIA_SCREENSHOT_DIR");
    int shot = 0;
    test::CaptionCheck check;
    // The exit commands end the program, and with it the walk.
    // Open dialogs are answered with the files of tests/data/windows their filters take.
    test::WindowTour tour(
        program->window(), {menuCaption(u("退出程序")), menuCaption(u("     关闭程序"))},
        QString::fromStdString(test::dataFile("windows")), [&](QWidget* window) {
            check.check(window);
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                window->grab().save(
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(shots, QString::fromStdString(languageCode + "-" + skinName))
                        .arg(++shot, 3, 10, QChar(u'0'))
                        .arg(window->windowTitle().left(12).replace(u'/', u'_')));
            }
        });
    // The window as the skin is attached at the start; then the skin chosen while the program
    // runs, after another one, and every window opened in it.
    tour.visitPages(&program->window());
    for (const std::string& other : shippedSkins()) {
        if (other != skinName) {
            writeUserIni("皮肤", "风格", programSkinFolder() + "/" + other + ".she");
            program->skin().applySkin();
            break;
        }
    }
    writeUserIni("皮肤", "风格", skin);
    program->skin().applySkin();
    tour.run();

    // Every instrument's name reads whole in the closed list, not only the first one's.
    if (auto* instruments = program->window().findChild<QComboBox*>(u("乐器列表"))) {
        const QSignalBlocker quiet(instruments);
        const int picked = instruments->currentIndex();
        for (int i = 0; i < instruments->count(); ++i) {
            instruments->setCurrentIndex(i);
            check.check(&program->window());
        }
        instruments->setCurrentIndex(picked);
    }

    std::cout << "[ captions ] " << languageCode << ", " << skinName << ": " << check.checkedCount()
              << " widgets checked in " << tour.windowsSeen().size() << " windows:";
    for (const QString& title : tour.windowsSeen()) {
        std::cout << " \"" << title.toStdString() << '"';
    }
    std::cout << '\n';
    EXPECT_GT(tour.windowsSeen().size(), 10);
    // A window reached only through a chosen file: the parts of a MIDI file of two.
    EXPECT_TRUE(tour.windowsSeen().contains(
        QCoreApplication::translate("tastoria::MidiTrackDialog", "选择音轨")));
    if (languageCode != "zh_CN") {
        // Translated: the main window's menus speak the language, not the design's Chinese.
        EXPECT_NE(program->window().menus().menu(u("T&.选项"))->title(), u("T&.选项"));
    }
    EXPECT_THAT(check.clipped(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndShippedSkins, EveryWindowCaption,
                         ::testing::Combine(::testing::ValuesIn(interfaceLanguages()),
                                            ::testing::ValuesIn(shippedSkins())),
                         [](const auto& param) {
                             return std::get<0>(param.param) + "_" + std::get<1>(param.param);
                         });

} // namespace
} // namespace tastoria
