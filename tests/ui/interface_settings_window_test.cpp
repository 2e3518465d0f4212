/*
 * Tests InterfaceSettingsWindow over a SkinSettings kept in a temporary User.ini and a
 * RecordingSkinEngine that logs each call it gets as a string. open() builds the window with two
 * callbacks: one logs applySkin into that same list, and the other answers the skin-file prompt
 * with the fixture's chosen value. Stored values are read back from the ini, applied ones from
 * engine.calls. Mouse input is aimed through pointOf, which uses the style's slider geometry.
 * Message boxes and the file dialog are answered by 5 ms timers polling activeModalWidget.
 */
#include "support/recording_skin_engine.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "ui/skin/interface_settings_window.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

class InterfaceSettingsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    // The window is shown and waited on until exposed, so style geometry and mouse events reach
    // sliders that are laid out. Both lambdas capture this, so changing chosen later changes the
    // next prompt's answer.
    std::unique_ptr<InterfaceSettingsWindow> open() {
        auto window = std::make_unique<InterfaceSettingsWindow>(
            settings, engine, [this] { engine.calls.push_back("applySkin"); },
            [this](QWidget*) { return chosen; });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Reads an integer from section 皮肤 with the section and key in GBK. It gives -1 when the key
    // is absent.
    int stored(const char* key) const { return readProfileInt(ini, gbk("皮肤"), gbk(key), -1); }

    // The x of a slider's groove where value lies, and the centre of its handle now.
    static QPoint pointOf(QSlider* slider, int value) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        QStyle* style = slider->style();
        const QRect groove =
            style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const QRect handle =
            style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const int span = groove.width() - handle.width();
        // The handle centre travels a span of the groove width minus the handle width, starting
        // half a handle in. Example: a groove at x 0 that is 200 wide, a handle 20 wide and a
        // range of 0 to 180 put value 90 at 10 + 90 = 100.
        const int x =
            groove.x() + handle.width() / 2 +
            QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span);
        return {x, handle.center().y()};
    }

    // Order matters here: ini is built from dir and settings from ini, and members are initialised
    // in declaration order.
    test::TempDir dir;
    std::string ini = dir.file("User.ini");
    SkinSettings settings{ini};
    test::RecordingSkinEngine engine;
    std::optional<QString> chosen;
};

TEST_F(InterfaceSettingsWindowTest, SlidersShowTheStoredValuesWithTheirRangesAndSteps) {
    settings.setValue(SkinValue::ShadowSharpness, 3);
    auto window = open();
    EXPECT_EQ(window->size(), QSize(333, 506));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("界面参数调整"));
    // Each row is {value, maximum} for 滑块条1 to 滑块条11 in order. The 3 in the sixth row matches the
    // ShadowSharpness stored above; the other rows are what the window shows with nothing stored.
    const int expected[][2] = {{0, 180}, {0, 100}, {0, 100}, {120, 255}, {10, 18},  {3, 12},
                               {0, 255}, {0, 255}, {0, 255}, {0, 255},   {255, 255}};
    for (std::size_t i = 0; i < kSkinValueCount; ++i) {
        auto* slider = window->findChild<QSlider*>(QStringLiteral("滑块条%1").arg(i + 1));
        ASSERT_NE(slider, nullptr) << i;
        EXPECT_EQ(slider->value(), expected[i][0]) << i;
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), expected[i][1]) << i;
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 5);
    }
    QStringList groups;
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
        groups.append(group->title());
    }
    EXPECT_EQ(groups, (QStringList{QStringLiteral("色调,饱和度,亮度"), QStringLiteral("Aero特效"),
                                   QStringLiteral("菜单")}));
    EXPECT_TRUE(engine.calls.empty()) << "opening applies nothing";
}

TEST_F(InterfaceSettingsWindowTest, DraggingStoresEveryPositionAndAppliesOnRelease) {
    settings.setValue(SkinValue::Saturation, 40);
    auto window = open();
    SkinSlider* hue = window->slider(SkinValue::Hue);
    // The press lands on the handle at 0 and the first move drags it about halfway. The ini
    // already holds a value strictly between 0 and 90, though nothing has reached the engine yet.
    const QPoint start = pointOf(hue, 0);
    test::sendMouse(hue, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    test::sendMouse(hue, QEvent::MouseMove, pointOf(hue, 45), Qt::NoButton, Qt::LeftButton);
    const int halfway = stored("色调");
    EXPECT_GT(halfway, 0) << "stored while dragging";
    EXPECT_LT(halfway, 90);
    test::sendMouse(hue, QEvent::MouseMove, pointOf(hue, 90), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(engine.calls.empty()) << "nothing applied before the release";
    test::sendMouse(hue, QEvent::MouseButtonRelease, pointOf(hue, 90), Qt::LeftButton,
                    Qt::NoButton);
    EXPECT_EQ(hue->value(), 90);
    EXPECT_EQ(stored("色调"), 90);
    // The release sends one hsv call built from the stored values: hue 90, the saturation of 40
    // stored before opening, and 0.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"hsv 90,40,0"}));
}

TEST_F(InterfaceSettingsWindowTest, KeyboardChangesAreStoredAndAppliedAtTheNextRelease) {
    auto window = open();
    SkinSlider* size = window->slider(SkinValue::ShadowSize);
    size->setFocus();
    // Right steps ShadowSize by its single step, from 10 to 11. PageUp steps GlassBlue by its page
    // step, from 0 to 5. Both are written at once but not applied.
    QTest::keyClick(size, Qt::Key_Right);
    QTest::keyClick(window->slider(SkinValue::GlassBlue), Qt::Key_PageUp);
    EXPECT_EQ(stored("Aero阴影大小"), 11);
    EXPECT_EQ(stored("Aero蓝"), 5);
    EXPECT_TRUE(engine.calls.empty());

    // A release on any glass slider applies all seven in the engine's order.
    SkinSlider* red = window->slider(SkinValue::GlassRed);
    // A left click is a press and a release, so the glass values go to the engine in one call.
    QTest::mouseClick(red, Qt::LeftButton, {}, pointOf(red, 0));
    SkinSlider* menu = window->slider(SkinValue::MenuOpacity);
    menu->setValue(200);
    // setValue already stores 200. The right-button click applies nothing; only the left-button
    // release sends the menu call.
    QTest::mouseClick(menu, Qt::RightButton, {}, pointOf(menu, 200));
    QTest::mouseClick(menu, Qt::LeftButton, {}, pointOf(menu, 200));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"glass 120,0,8,11,0,0,0,0,5", "menu 200"}));
    EXPECT_EQ(stored("菜单透明度"), 200);
}

TEST_F(InterfaceSettingsWindowTest, ChangingTheSkinAcceptsOnlyShePaths) {
    auto window = open();
    auto* change = window->findChild<QPushButton*>(QStringLiteral("更换程序皮肤"));
    ASSERT_NE(change, nullptr);
    const std::string before = dir.file("before.she");
    settings.setStyle(before);

    std::optional<std::pair<QString, QString>> shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = {box->windowTitle(), box->text()};
            box->accept();
        }
    });
    closer.start(5);

    const struct {
        std::optional<QString> chosen;
        bool accepted;
    } cases[] = {
        {std::nullopt, false},
        {QString::fromStdString(dir.file("notes.txt")), false},
        {QString::fromStdString(dir.file("GLASS.SHE")), true},
    };
    // Cancel shows nothing and keeps the old style. A .txt file is refused with the 警告 box.
    // GLASS.SHE is accepted despite its upper-case extension, becomes the style and triggers
    // applySkin once. A warning is expected only when a file was chosen and refused.
    for (const auto& c : cases) {
        chosen = c.chosen;
        shown.reset();
        engine.calls.clear();
        change->click();
        const bool refused = c.chosen && !c.accepted;
        ASSERT_EQ(shown.has_value(), refused) << (c.chosen ? c.chosen->toStdString() : "cancel");
        if (refused) {
            EXPECT_EQ(shown->first, QStringLiteral("警告"));
            EXPECT_EQ(shown->second, QStringLiteral("此文件不是有效的皮肤文件。   "));
        }
        EXPECT_EQ(settings.style(), c.accepted ? c.chosen->toStdString() : before);
        EXPECT_EQ(engine.calls,
                  c.accepted ? std::vector<std::string>{"applySkin"} : std::vector<std::string>{});
    }
}

TEST_F(InterfaceSettingsWindowTest, TheSkinDialogOpensInTheShippedSkinsWithTheUsersOwnAtHand) {
    const QString dark = QString::fromStdString(programSkinFolder() + "/midnight.she");
    QString title;
    QStringList filters;
    QString folder;
    QList<QUrl> places;
    QTimer answer;
    // The timer answers only a modal QFileDialog named 通用对话框. It records the title, filters,
    // starting folder and sidebar, then picks midnight.she; other modal widgets are left alone.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("通用对话框")) {
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        places = dialog->sidebarUrls();
        dialog->selectFile(dark);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, which takes the file
    });
    answer.start(5);
    EXPECT_EQ(InterfaceSettingsWindow::askForSkinFile(nullptr), dark);
    EXPECT_EQ(title, QStringLiteral("请选择皮肤文件"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("皮肤文件 (*.she)")});
    EXPECT_EQ(folder, QString::fromStdString(programSkinFolder()));
    EXPECT_TRUE(places.contains(QUrl::fromLocalFile(QString::fromStdString(userSkinFolder()))));
}

} // namespace
} // namespace tastoria

namespace tastoria {
namespace {

// "界面语言" offers Chinese and English by their own names; a choice is saved at once and the
// note says it takes effect at the next start. Choosing the language in force says nothing.
TEST_F(InterfaceSettingsWindowTest, TheLanguageChoiceIsSavedForTheNextStart) {
    auto window = open();
    auto* languages = window->findChild<QComboBox*>(QStringLiteral("界面语言"));
    ASSERT_NE(languages, nullptr);
    ASSERT_GE(languages->count(), 2);
    EXPECT_EQ(languages->itemText(0), QStringLiteral("中文"));
    const int english = languages->findData(QStringLiteral("en"));
    ASSERT_GE(english, 0);
    EXPECT_EQ(languages->itemText(english), QStringLiteral("English"));
    EXPECT_EQ(languages->currentIndex(), 0) << "no saved choice: the language in force";

    QStringList notes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&notes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            notes.append(box->text());
            box->accept();
        }
    });
    closer.start(5);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to play a user's
    // choice.
    const auto choose = [&](int index) {
        languages->setCurrentIndex(index);
        emit languages->activated(index);
    };
    const auto saved = [this] {
        // Returns "-" when initialisation has no 界面语言 key, so any write shows up.
        return readProfileString(ini, gbk("初始化"), gbk("界面语言"), "-");
    };

    // Choosing the language in force with nothing saved writes nothing and shows no note. English
    // saves en with one note. Going back to index 0 then writes zh_CN and shows the fixed note for
    // an unchanged language.
    choose(0);
    EXPECT_EQ(saved(), "-");
    EXPECT_TRUE(notes.isEmpty());
    choose(english);
    EXPECT_EQ(saved(), "en");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(QStringLiteral("English"))) << notes.front().toStdString();
    EXPECT_TRUE(notes.front().contains(QStringLiteral("下次启动"))) << notes.front().toStdString();
    choose(0);
    EXPECT_EQ(saved(), "zh_CN");
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.back(), QStringLiteral("界面语言保持不变。"));
}

} // namespace
} // namespace tastoria
