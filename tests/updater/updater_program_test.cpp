#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "ui/ui_test_support.h"
#include "updater/updater_program.h"
#include "zip_writer.h"

#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class UpdaterProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        fs::create_directories(dir.file("program"));
        fs::create_directories(dir.file("data"));
    }

    UpdaterProgram::Setup setup() {
        UpdaterProgram::Setup made;
        made.folders = {dir.file("program"), dir.file("data")};
        made.startProgram = [this](const std::string& program) {
            started.push_back(program);
            return true;
        };
        made.lockFolder = dir.file("data");
        made.pause = 20ms;
        made.settle = 10ms;
        return made;
    }

    // Closes the message boxes that open from now on, keeping what they showed.
    void answerMessageBoxes() {
        auto* timer = new QTimer(&answering);
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                box->accept();
            }
        });
        timer->start(5);
    }

    test::TempDir dir;
    std::vector<std::string> started;
    std::vector<ShownBox> boxes;
    QObject answering;
};

TEST_F(UpdaterProgramTest, WithoutArgumentsItOnlySaysSoAndChangesNothing) {
    answerMessageBoxes();
    UpdaterProgram program(setup());
    EXPECT_FALSE(program.start({}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("本程序不支持单独运行！"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(fs::is_empty(dir.file("data")));
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdaterProgramTest, ASecondCopyWithTheSameFirstArgumentEndsAtOnce) {
    answerMessageBoxes();
    UpdaterProgram first(setup());
    UpdaterProgram second(setup());
    UpdaterProgram another(setup());
    EXPECT_TRUE(first.start({"Tastoria", "4.0", "Deluxe", "3"}));
    EXPECT_FALSE(second.start({"Tastoria"}));
    EXPECT_TRUE(another.start({"Other"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdaterProgramTest, UnpacksMarksTheSettingsAndStartsTastoriaAgain) {
    ASSERT_TRUE(fs::create_directories(dir.file("data/Update")));
    ASSERT_TRUE(test::writeZip(dir.file("data/Update/temp.zip"),
                               {{"resources/links.ini", "new", 0100644}}));
    test::writeFile(dir.file("data/User.ini"), gbk("[初始化]\r\n设备=1\r\n"));
    UpdaterProgram program(setup());
    QSignalSpy finished(&program, &UpdaterProgram::finished);
    ASSERT_TRUE(program.start({"Tastoria"}));
    UpdaterWindow* window = program.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_EQ(window->size(), QSize(380, 79));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(test::readFile(dir.file("program/resources/links.ini")), "new");
    EXPECT_TRUE(program.report().complete);
    EXPECT_EQ(test::readFile(dir.file("data/User.ini")),
              gbk("[初始化]\r\n设备=1\r\n升级替换=\r\n"));
    EXPECT_EQ(started, std::vector<std::string>{dir.file("program") + "/tastoria"});
    EXPECT_TRUE(fs::exists(dir.file("data/Update/temp.zip"))); // the archive stays
}

TEST_F(UpdaterProgramTest, WithoutAnArchiveOnlyTheSettingsMarkChanges) {
    UpdaterProgram program(setup());
    QSignalSpy finished(&program, &UpdaterProgram::finished);
    ASSERT_TRUE(program.start({"Tastoria"}));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(fs::is_empty(dir.file("program")));
    EXPECT_EQ(readProfileString(dir.file("data/User.ini"), gbk("初始化"), gbk("升级替换"), "none"),
              "");
    EXPECT_EQ(started.size(), 1u);
}

TEST(UpdaterWindow, AlternatesItsStatusEveryTick) {
    test::testApplication();
    UpdaterWindow window;
    QLabel& status = *window.findChild<QLabel*>(QStringLiteral("标签1"));
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        window.tick();
        shown.append(status.text());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("卍 正在进行数据更新，请稍候......"),
                                  QStringLiteral("卐 正在进行数据更新，请稍候......"),
                                  QStringLiteral("卍 正在进行数据更新，请稍候......")}));
}

} // namespace
} // namespace tastoria
