#include "program_fixture.h"
#include "ui/frame/caption_fit.h"
#include "ui/frame/notice_overlay.h"
#include "ui/frame/sound_controls.h"
#include "ui/keyboard/keyboard_input.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/mouse_input.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QComboBox>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <filesystem>
#include <thread>

namespace tastoria {
namespace {

using test::noteOffMessage;
using test::noteOnMessage;
using test::u;
namespace xkey = test::xkey;

class MainProgramTest : public test::ProgramTest {};

TEST_F(MainProgramTest, FirstActivationSetsUpSoundKeyMapAndNotice) {
    start();
    EXPECT_FALSE(message.has_value());

    auto* devices = named<QComboBox>("设备列表");
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->itemText(0), u("Recording mapper"));
    EXPECT_EQ(devices->itemData(1).toInt(), 2);
    EXPECT_EQ(devices->currentIndex(), 0);

    auto* instruments = named<QComboBox>("乐器列表");
    ASSERT_EQ(instruments->count(), 128);
    EXPECT_EQ(instruments->itemText(0), u("1.平台钢琴"));
    EXPECT_EQ(instruments->currentIndex(), 0);
    EXPECT_TRUE(takeSent().empty()) << "no program change at start";

    EXPECT_EQ(program->state().keyboard.performanceState().baseVelocity, 203);
    EXPECT_EQ(test::readFile(dir.file("dat/vkb.vmi")).size(), 414u);
    EXPECT_EQ(program->state().baseCaption, gbk("Tastoria 4.0 Deluxe 3"));
    EXPECT_EQ(program->window().pianoStrip()->keys().size(), 92u);

    // No tray offscreen: the start-up notice shows inside the window, before the score
    // library's count.
    EXPECT_TRUE(program->noticeOverlay().isShowing());
    ASSERT_GE(shownNotices->size(), 1);
    EXPECT_EQ(shownNotices->at(0).at(0).toString(), u("Tastoria初始化完毕！"));
}

// The longest device name shows whole in the narrow device list, in a smaller font if need be.
TEST_F(MainProgramTest, DeviceNamesFitTheirList) {
    start();
    auto* devices = named<QComboBox>("设备列表");
    devices->addItem(u("Tastoria MIDI Mapper"), 3);
    fitComboToItems(*devices);
    QStyleOptionComboBox option;
    option.initFrom(devices);
    const QRect field = devices->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, devices);
    EXPECT_LE(devices->fontMetrics().horizontalAdvance(u("Tastoria MIDI Mapper")),
              field.width() - 4);
    EXPECT_GE(devices->font().pointSizeF(), 6.5);
}

// The remembered device: read as atoi reads it; a position the list does not have fails to open,
// with the message, and start-up goes on.
TEST_F(MainProgramTest, OpensTheRememberedDevice) {
    const struct {
        const char* saved;
        int selected;
        bool fails;
    } cases[] = {{"1", 1, false}, {"abc", 0, false}, {"2", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        writeUserIni("初始化", "设备", c.saved);
        message.reset();
        start();
        EXPECT_EQ(named<QComboBox>("设备列表")->currentIndex(), c.selected);
        EXPECT_EQ(program->state().midi.isOpen(), !c.fails);
        ASSERT_EQ(message.has_value(), c.fails);
        if (c.fails) {
            EXPECT_EQ(message->title, u("错误"));
            EXPECT_EQ(message->icon, QMessageBox::Warning);
            EXPECT_EQ(message->text, SoundControls::openFailureMessage());
            EXPECT_TRUE(message->text.endsWith(u("在试！    ")));
        }
        EXPECT_EQ(named<QComboBox>("乐器列表")->count(), 128) << "start-up goes on";
        program.reset();
    }
}

// Beside the device list, the audio menu applies the saved output and buffer at start, shows
// each buffer with its delay, and keeps a new choice in User.ini at once.
TEST_F(MainProgramTest, TheAudioMenuShowsAndKeepsTheOutputAndBuffer) {
    systemDevices = std::make_shared<SystemMidiDevices>();
    writeUserIni("音频", "输出", "jack");
    writeUserIni("音频", "周期帧数", "128");
    writeUserIni("音频", "周期数", "2");
    start();
    EXPECT_EQ(systemDevices->audioSettings().output, AudioOutputKind::jack);
    EXPECT_EQ(systemDevices->audioSettings().periodSize, 128);

    auto* button = named<QToolButton>("音频输出");
    ASSERT_NE(button->menu(), nullptr);
    emit button->menu()->aboutToShow();
    const auto item = [&](const QString& text) -> QAction* {
        for (QAction* action : button->menu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    };
    QAction* chosen = item(u("2 × 128 帧（5.8 毫秒）"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    ASSERT_NE(item(u("JACK")), nullptr);
    EXPECT_TRUE(item(u("JACK"))->isChecked());

    QAction* smaller = item(u("3 × 64 帧（4.4 毫秒）"));
    ASSERT_NE(smaller, nullptr);
    smaller->trigger();
    emit button->menu()->aboutToShow();
    item(u("PulseAudio"))->trigger();
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("音频"), gbk("周期帧数"), ""), "64");
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("音频"), gbk("周期数"), ""), "3");
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("音频"), gbk("输出"), ""), "pulseaudio");
    EXPECT_EQ(systemDevices->audioSettings().output, AudioOutputKind::pulseAudio);
    EXPECT_TRUE(program->state().midi.isOpen()) << "the device is opened again";
    EXPECT_EQ(QApplication::focusWidget(), program->window().clientArea());
}

TEST_F(MainProgramTest, PickingADeviceOpensItRemembersItAndReturnsFocus) {
    start();
    auto* devices = named<QComboBox>("设备列表");
    devices->setFocus();
    devices->setCurrentIndex(1);
    emit devices->activated(1);
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("初始化"), gbk("设备"), ""), "1");
    EXPECT_TRUE(program->state().midi.isOpen());
    EXPECT_EQ(QApplication::focusWidget(), program->window().clientArea());

    devices->setCurrentIndex(-1);
    emit devices->activated(2); // a device that is gone: the old one is closed all the same
    EXPECT_FALSE(program->state().midi.isOpen());
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("初始化"), gbk("设备"), ""), "2");
}

TEST_F(MainProgramTest, PickingAnInstrumentSendsItsProgram) {
    start();
    auto* instruments = named<QComboBox>("乐器列表");
    instruments->setCurrentIndex(5);
    emit instruments->activated(5);
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{0x0000B0u, 0x05C0u}));
    EXPECT_EQ(program->state().keyboard.performanceState().instrument, 5);
}

TEST_F(MainProgramTest, SlidersSetVelocityAndTransposition) {
    start();
    named<QSlider>("音量")->setValue(4);
    named<QSlider>("移调")->setValue(5);
    settle();
    EXPECT_EQ(caption("标签8"), u("40"));
    EXPECT_EQ(caption("标签6"), u("C#"));
    tap(xkey::kA);
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(37, 101), noteOffMessage(37, 101)}));
}

// Keys arrive with their real X11 keycodes; the window shows what the engine made of them.
TEST_F(MainProgramTest, KeysSoundAndTheWindowDrawsWhatTheyDid) {
    start();
    KeyboardPicture& picture = *program->window().keyboardPicture();
    PianoStripView& strip = *program->window().pianoStrip();

    press(xkey::kA);
    settle();
    EXPECT_TRUE(picture.isLit(u("按键65")));
    EXPECT_TRUE(strip.isLit(36));
    release(xkey::kA);
    settle();
    EXPECT_FALSE(picture.isLit(u("按键65")));
    EXPECT_FALSE(strip.isLit(36));
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(36, 127), noteOffMessage(36, 127)}));

    press(xkey::kEnter);
    settle();
    EXPECT_TRUE(picture.isLit(u("按键13")));
    EXPECT_TRUE(picture.isLit(u("标签68")));
    release(xkey::kEnter);

    press(xkey::kLeftShift);
    tap(xkey::kA);
    settle();
    EXPECT_EQ(caption("踏板"), u("左踏板"));
    release(xkey::kLeftShift);
    tap(xkey::kRightCtrl);
    tap(xkey::kF11);
    tap(xkey::kF9);
    settle();
    EXPECT_EQ(caption("踏板"), u("无操作"));
    EXPECT_EQ(caption("标签6"), u("C#"));
    EXPECT_EQ(named<QSlider>("移调")->value(), 5);
    EXPECT_EQ(caption("八度"), u("加8度"));
    EXPECT_EQ(caption("延音"), u("开启"));
    EXPECT_TRUE(menuItem("S&.程序", "自动延音")->isChecked());

    const std::vector<std::uint32_t> sent = takeSent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), noteOnMessage(36, 101)), sent.end())
        << "left Shift halves 203";
}

TEST_F(MainProgramTest, ProgramMenuTogglesDualToneAndAutoSustain) {
    start();
    menuItem("S&.程序", "双音效果")->trigger();
    menuItem("S&.程序", "自动延音")->trigger();
    settle();
    EXPECT_TRUE(menuItem("S&.程序", "双音效果")->isChecked());
    EXPECT_TRUE(menuItem("S&.程序", "自动延音")->isChecked());
    EXPECT_EQ(caption("延音"), u("开启"));
    tap(xkey::kA);
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(36, 127), noteOnMessage(48, 127)}));
    menuItem("S&.程序", "双音效果")->trigger();
    settle();
    EXPECT_FALSE(menuItem("S&.程序", "双音效果")->isChecked());
}

// The filter lives while the window is active; leaving it releases what is held, and keys
// delivered afterwards are not heard.
TEST_F(MainProgramTest, DeactivationDetachesTheKeyboardAndReleasesHeldKeys) {
    start();
    EXPECT_TRUE(program->keyboardInput().isAttached());
    press(xkey::kA);
    takeSent();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    settle();
    EXPECT_FALSE(program->keyboardInput().isAttached());
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{noteOffMessage(36, 127)}));
    EXPECT_FALSE(program->window().keyboardPicture()->isLit(u("按键65")));

    tap(xkey::kS);
    EXPECT_TRUE(takeSent().empty());

    activateWindow();
    EXPECT_TRUE(program->keyboardInput().isAttached());
    tap(xkey::kS);
    EXPECT_EQ(takeSent().size(), 2u);
}

TEST_F(MainProgramTest, AttachingTwiceHearsEachKeystrokeOnce) {
    start();
    program->keyboardInput().attach();
    program->keyboardInput().attach();
    press(xkey::kA);
    // The note-key handler drops a second key-down of a held key, so count the control keys,
    // which toggle on every word they see: F12 twice would shift down and back.
    tap(xkey::kF12);
    settle();
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{noteOnMessage(36, 127)}));
    EXPECT_EQ(caption("八度"), u("减8度"));
}

// Observed, never consumed: typing reaches the focused control, and Tab still moves the focus.
TEST_F(MainProgramTest, KeystrokesStillReachTheFocusedControl) {
    start();
    named<QTabWidget>("选择夹1")->hide();
    auto* editor = named<QPlainTextEdit>("曲谱编辑框");
    editor->setReadOnly(false);
    editor->setFocus();
    key(xkey::kA, true, Qt::Key_A, u("a"));
    key(xkey::kA, false, Qt::Key_A, u("a"));
    EXPECT_EQ(editor->toPlainText(), u("a"));
    EXPECT_EQ(takeSent().size(), 2u);

    auto* devices = named<QComboBox>("设备列表");
    devices->setFocus();
    key(xkey::kTab, true, Qt::Key_Tab, u("\t"));
    key(xkey::kTab, false, Qt::Key_Tab, u("\t"));
    EXPECT_NE(QApplication::focusWidget(), devices);
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(81, 127), noteOffMessage(81, 127)}));
}

// Every key of the keyboard plays, so the sound controls never keep the keyboard: a digit typed
// on a focused instrument list would pick another instrument, a letter on the device list
// another device. Tab (itself a note key) walks the focus past them; the speed box, which is
// typed into, still takes it.
TEST_F(MainProgramTest, TypingNotesNeverChangesTheSoundControls) {
    start();
    named<QTabWidget>("选择夹1")->hide();
    const QList<QWidget*> soundControls = {named<QWidget>("设备列表"), named<QWidget>("乐器列表"),
                                           named<QWidget>("音量"), named<QWidget>("移调")};
    program->window().clientArea()->setFocus();
    bool reachedSpeedBox = false;
    for (int i = 0; i < 40; ++i) {
        key(xkey::kTab, true, Qt::Key_Tab, u("\t"));
        key(xkey::kTab, false, Qt::Key_Tab, u("\t"));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_FALSE(soundControls.contains(focused)) << focused->objectName().toStdString();
        reachedSpeedBox = reachedSpeedBox || focused == named<QWidget>("速度") ||
                          focused->parentWidget() == named<QWidget>("速度");
        if (!reachedSpeedBox) {
            key(xkey::kDigit2, true, Qt::Key_2, u("2"));
            key(xkey::kDigit2, false, Qt::Key_2, u("2"));
        }
    }
    EXPECT_TRUE(reachedSpeedBox);
    for (std::uint32_t sent : takeSent()) {
        EXPECT_TRUE((sent & 0xE0) == 0x80) << std::hex << sent << " is no note";
    }
    EXPECT_EQ(named<QComboBox>("乐器列表")->currentIndex(), 0);
    EXPECT_EQ(named<QSlider>("移调")->value(), 4);
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("初始化"), gbk("设备"), "none"), "none");
}

// Text fields are for typing: what is typed into one (a favourite's rename field, the upload
// page's boxes, the speed box) goes to it only. A key held as a field takes the keyboard stops
// sounding; Ctrl+A selects the field's text and moves no transposition; letters are no notes.
TEST_F(MainProgramTest, KeysTypedIntoATextFieldGoToItOnly) {
    std::filesystem::create_directories(dir.file("Downloads/Piano"));
    start();
    auto type = [this](std::uint32_t keycode, int qtKey, const char* text,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (const QEvent::Type pressing : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(pressing, qtKey, modifiers, keycode, 0, 0, u(text));
            QCoreApplication::sendEvent(program->window().windowHandle(), &event);
        }
    };
    auto typeSdOverEverything = [&] {
        key(xkey::kLeftCtrl, true, Qt::Key_Control);
        type(xkey::kA, Qt::Key_A, "\x01", Qt::ControlModifier);
        key(xkey::kLeftCtrl, false, Qt::Key_Control);
        type(xkey::kS, Qt::Key_S, "s");
        type(xkey::kD, Qt::Key_D, "d");
    };
    const int transposition = program->state().keyboard.performanceState().transpositionPosition;

    // The rename field of a category.
    auto* tabs = named<QTabWidget>("选择夹1");
    tabs->setCurrentIndex(1);
    auto* categories = named<QListWidget>("收藏分类");
    ASSERT_TRUE(QTest::qWaitFor([&] { return categories->count() > 0; }, 5000));
    categories->setCurrentRow(0);
    press(xkey::kA);
    EXPECT_EQ(takeSent(), std::vector<std::uint32_t>{noteOnMessage(36, 127)});
    menuItem("收藏", "重命名")->trigger();
    settle();
    auto* rename = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(takeSent(), std::vector<std::uint32_t>{noteOffMessage(36, 127)});
    release(xkey::kA);
    typeSdOverEverything();
    EXPECT_EQ(rename->text(), u("sd"));
    key(xkey::kEnter, true, Qt::Key_Return, u("\r"));
    settle(); // the rename is done and the field gone before Enter comes up
    key(xkey::kEnter, false, Qt::Key_Return, u("\r"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Downloads/sd")));
    EXPECT_TRUE(takeSent().empty());
    EXPECT_EQ(program->state().keyboard.performanceState().transpositionPosition, transposition);

    // The upload page's name boxes.
    tabs->setCurrentIndex(2);
    for (const char* box : {"编辑框1", "编辑框2"}) {
        auto* field = named<QLineEdit>(box);
        field->setText(u("Piano"));
        field->setFocus();
        typeSdOverEverything();
        EXPECT_EQ(field->text(), u("sd")) << box;
        EXPECT_TRUE(takeSent().empty()) << box;
        EXPECT_EQ(program->state().keyboard.performanceState().transpositionPosition,
                  transposition)
            << box;
    }

    // The speed box, until a speed is entered: then the keys play again.
    auto* speed = named<QComboBox>("速度");
    speed->lineEdit()->setFocus();
    speed->lineEdit()->selectAll();
    type(xkey::kDigit2, Qt::Key_2, "2");
    type(xkey::kDigit0, Qt::Key_0, "0");
    type(xkey::kDigit0, Qt::Key_0, "0");
    EXPECT_EQ(speed->currentText(), u("200"));
    EXPECT_TRUE(takeSent().empty());
    type(xkey::kEnter, Qt::Key_Return, "\r");
    EXPECT_FALSE(KeyboardInput::isTextField(QApplication::focusWidget()));
    takeSent();
    type(xkey::kA, Qt::Key_A, "a");
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(36, 127), noteOffMessage(36, 127)}));
}

// Auto-play strikes keys on its own thread; the window draws them only on the GUI thread.
TEST_F(MainProgramTest, KeysLitByAnotherThreadAreDrawnOnTheGuiThread) {
    start();
    program->state().keyboard.setLiveDisplay(true);
    std::thread([this] { program->state().keyboard.soundKey(65); }).join();
    EXPECT_FALSE(program->window().keyboardPicture()->isLit(u("按键65")));
    settle();
    EXPECT_TRUE(program->window().keyboardPicture()->isLit(u("按键65")));
    EXPECT_TRUE(program->window().pianoStrip()->isLit(36));
}

TEST_F(MainProgramTest, MousePlaysThePictureAndTheStrip) {
    start();
    KeyboardPicture& picture = *program->window().keyboardPicture();
    const QPoint onA = picture.keyRect(u("按键65")).center();
    const QPoint onEsc = [&] {
        for (const PictureKey& key : picture.keys()) {
            if (key.caption == u("Esc")) {
                return key.rect.center();
            }
        }
        return QPoint();
    }();
    test::sendMouse(&picture, QEvent::MouseButtonPress, onA, Qt::LeftButton, Qt::LeftButton);
    test::sendMouse(&picture, QEvent::MouseMove, onEsc, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(picture.isLit(u("按键65"))) << "the pressed key sounds wherever the cursor goes";
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{noteOnMessage(36, 127)}));
    test::sendMouse(&picture, QEvent::MouseButtonRelease, onEsc, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{noteOffMessage(36, 127)}));

    PianoStripView& strip = *program->window().pianoStrip();
    const int y = 60; // below the black keys
    test::dragWithLeftButton(&strip, {QPoint(strip.keyRect(60).center().x(), y),
                                      QPoint(strip.keyRect(62).center().x(), y),
                                      QPoint(strip.keyRect(64).center().x(), y)});
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(60, 127), noteOffMessage(60, 127),
                                          noteOnMessage(62, 127), noteOffMessage(62, 127),
                                          noteOnMessage(64, 127), noteOffMessage(64, 127)}));
}

TEST(MouseInput, PictureTargets) {
    const struct {
        const char* name;
        PointerTarget::Kind kind;
        int value;
    } cases[] = {{"按键65", PointerTarget::Kind::KeyLabel, 65},
                 {"按键13", PointerTarget::Kind::KeyLabel, 13},
                 {"标签68", PointerTarget::Kind::KeyLabel, 13},
                 {"", PointerTarget::Kind::Nothing, 0},
                 {"按键", PointerTarget::Kind::Nothing, 0},
                 {"标签5", PointerTarget::Kind::Nothing, 0}};
    for (const auto& c : cases) {
        const PointerTarget target = MouseInput::pictureTarget(u(c.name));
        EXPECT_EQ(target.kind, c.kind) << c.name;
        EXPECT_EQ(target.value, c.value) << c.name;
    }
}

} // namespace
} // namespace tastoria
