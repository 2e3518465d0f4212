// Score files in the main window: the open and save commands with their dialogs and the save
// window, the command-line score, and what a loaded score shows. The engine's rules are tested
// in tests/library; these check the window around them.
#include "library/score_file_format.h"
#include "program_fixture.h"
#include "ui/frame/qt_notifier.h"
#include "ui/score/save_score_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

namespace tastoria {
namespace {

using test::u;

// Pads the number on the left with '#' to three characters and wraps it in "@@" and "$": 64 gives
// "@@#64$", 100 gives "@@100$". In writeScore two of these inside parentheses are what the opening
// tests later see in the editor as "(QW)".
std::string code(int note) {
    std::string padded = "###" + std::to_string(note);
    return "@@" + padded.substr(padded.size() - 3) + "$";
}

// What a file dialog looked like when the test answered it.
struct DialogSeen {
    QString title;
    // All of the dialog's name filters joined with ";", compared against the single filter the
    // open command shows.
    QString nameFilter;
    QString defaultSuffix;
    // True when the dialog's accept mode is AcceptSave, so open and save dialogs can be told
    // apart.
    bool save = false;
};

class ScoreFileWindowTest : public test::ProgramTest {
protected:
    // A score file as the program writes it, in the test folder.
    std::string writeScore(const std::string& name) {
        // The opening tests read these values back: the author in the notice, "90" in the speed
        // box, 6 on the slider named 移调 and 5 as the instrument index. The category is passed to
        // buildScoreFile on its own.
        ScoreFileFields fields{
            gbk("小明"),         "unused", "90", "6", "5", "(" + code(64) + code(74) + ")",
            "[jid]\r\n81=70\r\n"};
        const std::string path = dir.file(name);
        test::writeFile(path, buildScoreFile(fields, gbk("普通和弦")).bytes);
        return path;
    }

    // From now on, answers file dialogs with the next of paths (or cancels when there is none)
    // and the save window with nickname and the category button number (1 … 4); button 0
    // cancels the save window.
    void answerDialogs(std::vector<std::string> paths, QString nickname = {},
                       int categoryButton = 1) {
        // Calling again only swaps the answers. The timer started by the first call keeps polling
        // and picks them up, so a second call never starts a second timer.
        m_paths = std::move(paths);
        m_nickname = nickname;
        m_categoryButton = categoryButton;
        if (m_answering) {
            return;
        }
        m_answering = true;
        // The timer is parented to the program, so it is deleted with it. Every 5 ms it looks at
        // whatever modal window is up, which lets the test answer windows that open while a menu
        // command is still running.
        auto* timer = new QTimer(program.get());
        QObject::connect(timer, &QTimer::timeout, [this] { answerModalWindow(); });
        timer->start(5);
    }

    void answerModalWindow() {
        // Called on every tick, whether or not a window is open; a tick with no modal widget, or
        // with some other kind, does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Each file dialog is recorded before it is answered, so cancelled dialogs show up in
            // dialogs too.
            dialogs.push_back({dialog->windowTitle(), dialog->nameFilters().join(u(";")),
                               dialog->defaultSuffix(),
                               dialog->acceptMode() == QFileDialog::AcceptSave});
            // With no path left the dialog is rejected, so a command that opens more dialogs than
            // paths were given sees a cancel.
            if (m_paths.empty()) {
                dialog->reject();
                return;
            }
            const QString path = QString::fromStdString(m_paths.front());
            // Paths are used first to last, one per dialog.
            m_paths.erase(m_paths.begin());
            test::acceptFileDialog(dialog, path);
        } else if (auto* window = qobject_cast<SaveScoreWindow*>(modal)) {
            auto* nicknameBox = window->findChild<QLineEdit*>(u("编辑框1"));
            // The nickname box is read before it is overwritten, so nicknamesShown holds what the
            // window offered, including any nickname kept from an earlier save.
            nicknamesShown.push_back(nicknameBox->text());
            saveWindowSize = window->size();
            if (m_categoryButton == 0) {
                // 按钮2 closes the window without saving; the cancel check in the saving test
                // expects no file to be written.
                window->findChild<QPushButton*>(u("按钮2"))->click();
                return;
            }
            nicknameBox->setText(m_nickname);
            // The radio buttons are named 单选框1 to 单选框4; the saving test picks 3 and expects the
            // file's category to be 复杂和弦.
            window->findChild<QRadioButton*>(u("单选框") + QString::number(m_categoryButton))
                ->click();
            window->findChild<QPushButton*>(u("按钮1"))->click();
        }
    }

    QPlainTextEdit* editor() { return named<QPlainTextEdit>("曲谱编辑框"); }

    std::vector<DialogSeen> dialogs;
    std::vector<QString> nicknamesShown;
    QSize saveWindowSize;

private:
    std::vector<std::string> m_paths;
    QString m_nickname;
    int m_categoryButton = 1;
    // Set once the polling timer exists.
    bool m_answering = false;
};

TEST_F(ScoreFileWindowTest, OpeningFromTheMenuShowsTheScore) {
    start();
    // The spy is attached before the command, so the notice shown while opening is caught.
    QSignalSpy notices(&program->notifier(), &QtNotifier::shown);
    const std::string path = writeScore("小星星.vkb");
    answerDialogs({path});
    menuItem("T&.选项", "&Z.打开曲谱")->trigger();
    settle();

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, u("载入曲谱文件"));
    EXPECT_EQ(dialogs[0].nameFilter, u("曲谱文件 (*.vkb)"));
    EXPECT_EQ(dialogs[0].defaultSuffix, u("vkb"));
    EXPECT_FALSE(dialogs[0].save);

    EXPECT_EQ(editor()->toPlainText(), u("(QW)"));
    EXPECT_TRUE(editor()->isReadOnly());
    // The title shows the file name without its .vkb ending.
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ 小星星 ]"));
    EXPECT_EQ(caption("定义"), u("曲谱定义模式 - 按Esc使用软件定义"));
    EXPECT_FALSE(named<QTabWidget>("选择夹1")->isVisible());
    EXPECT_EQ(named<QComboBox>("速度")->currentText(), u("90"));
    EXPECT_EQ(named<QSlider>("移调")->value(), 6);
    EXPECT_EQ(named<QComboBox>("乐器列表")->currentIndex(), 5);
    ASSERT_GE(notices.size(), 1);
    EXPECT_EQ(notices.back().at(0).toString(), u("本曲谱由 小明 编辑制作"));
    // A clean open raises no message box.
    EXPECT_FALSE(message) << message->text.toStdString();

    // A damaged file from the score box's own menu: its message, and the window as it was.
    test::writeFile(dir.file("bad.vkb"), "00,");
    answerDialogs({dir.file("bad.vkb")});
    // The same open runs from the score box's own menu; the timer from the first answerDialogs
    // call answers this dialog too.
    menuItem("曲谱框", "载入")->trigger();
    settle();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("此文件不是Tastoria曲谱文件!  "));
    EXPECT_EQ(message->title, u("错误"));
    EXPECT_EQ(message->icon, QMessageBox::Warning);
    // The failed load leaves the score loaded earlier in the box.
    EXPECT_EQ(editor()->toPlainText(), u("(QW)"));
}

TEST_F(ScoreFileWindowTest, SavingThenOpeningGivesBackTheState) {
    start();
    setScore(u("(qw)\ner T"));
    named<QComboBox>("速度")->setEditText(u("90"));
    named<QSlider>("移调")->setValue(7);
    auto* instruments = named<QComboBox>("乐器列表");
    instruments->setCurrentIndex(12);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself to make the program take the instrument.
    emit instruments->activated(12);
    settle();

    const std::string path = dir.file("saved.vkb");
    answerDialogs({path}, u("小明"), 3);
    menuItem("曲谱框", "保存")->trigger();
    settle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, u("曲谱存档"));
    EXPECT_TRUE(dialogs[0].save);
    // The save window is shown at its declared client size.
    EXPECT_EQ(saveWindowSize, QSize(SaveScoreWindow::ClientWidth, SaveScoreWindow::ClientHeight));
    // This is the first save of the run, so the nickname box starts empty.
    EXPECT_EQ(nicknamesShown, std::vector<QString>{QString()});
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u("曲谱存档完毕!   "));
    EXPECT_EQ(message->title, u("提示"));
    EXPECT_EQ(message->icon, QMessageBox::NoIcon);

    const ScoreFileReading saved = readScoreFile(test::readFile(path));
    ASSERT_TRUE(saved.contents);
    EXPECT_EQ(saved.contents->author(), gbk("小明"));
    EXPECT_EQ(saved.contents->category, gbk("复杂和弦"));
    // The editor's line feed is stored as CR LF in the file.
    EXPECT_EQ(saved.contents->text(), "(qw)\r\ner T");

    // The state is changed first, so the checks below can only pass if the open restores it.
    setScore(QString());
    named<QComboBox>("速度")->setEditText(u("150"));
    named<QSlider>("移调")->setValue(4);
    answerDialogs({path});
    menuItem("T&.选项", "&Z.打开曲谱")->trigger();
    settle();
    // Opening the saved file shows the letters upper-cased, as the first test does with its score.
    EXPECT_EQ(editor()->toPlainText(), u("(QW)\nER T"));
    EXPECT_EQ(named<QComboBox>("速度")->currentText(), u("90"));
    EXPECT_EQ(named<QSlider>("移调")->value(), 7);
    EXPECT_EQ(instruments->currentIndex(), 12);

    // The nickname is kept for the run; a cancelled save window writes nothing.
    const std::string before = test::readFile(path);
    // Category button 0 presses 按钮2 after the file dialog has already been answered with
    // other.vkb.
    answerDialogs({dir.file("other.vkb")}, {}, 0);
    menuItem("T&.选项", "&C.保存曲谱")->trigger();
    settle();
    // The save window offers the nickname typed in the earlier save.
    EXPECT_EQ(nicknamesShown.back(), u("小明"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.vkb")));
    EXPECT_EQ(test::readFile(path), before);
}

TEST_F(ScoreFileWindowTest, AScoreOnTheCommandLineOpensAndPlays) {
    // An upper-case .VKB ending is still taken as a score.
    const std::string path = writeScore("Song.VKB");
    start({path});
    settle();
    EXPECT_EQ(editor()->toPlainText(), u("(QW)"));
    // A score given as an argument starts playing at once, and the play action's caption switches.
    EXPECT_TRUE(program->player().isPlaying());
    EXPECT_EQ(menuItem("曲谱框", "&P.自动演奏")->text(), u("&P.停止演奏"));
    EXPECT_FALSE(named<QTabWidget>("选择夹1")->isVisible());
    EXPECT_EQ(program->window().windowTitle(), u("Tastoria 4.0 Deluxe 3 - [ Song ]"));
    // Playback is toggled off again before the test ends.
    program->player().togglePlay();
}

// Stands for a desktop that does not activate new windows (focus-stealing prevention, no window
// manager): the window never hears that it became active.
class NoActivation : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows every ActivationChange event; all other events go through the
        // default filter.
        return event->type() == QEvent::ActivationChange || QObject::eventFilter(watched, event);
    }
};

// The start is finished and the score plays all the same; the keyboard waits for activation.
TEST_F(ScoreFileWindowTest, AScoreArgumentPlaysWithoutActivation) {
    const std::string path = writeScore("Song.vkb");
    ProgramMidiDevices devices;
    devices.devices = std::make_shared<RecordingDeviceSet>(recording, nullptr);
    devices.recording = recording;
    // The program is built by hand rather than through start(), so the filter can be installed
    // before show().
    program = std::make_unique<MainProgram>(std::make_unique<AppState>(
        devices, KeyMapFiles{dir.file("User.ini"), dir.file("dat/vkb.vmi")},
        std::vector<std::string>{path}));
    NoActivation noActivation;
    program->window().installEventFilter(&noActivation);
    program->show();
    // Polls until playback has begun, even though the window never becomes active.
    QTRY_VERIFY(program->player().isPlaying());
    settle();
    EXPECT_EQ(editor()->toPlainText(), u("(QW)"));
    // A full list of 128 instruments shows that the start ran to its end.
    EXPECT_EQ(named<QComboBox>("乐器列表")->count(), 128);
    EXPECT_FALSE(takeSent().empty()) << "the device is open and the score sounds";
    program->player().togglePlay();
    settle();
    // Clears what the stopped playback sent, so the check below sees only the key.
    takeSent();
    tap(test::xkey::kA);
    EXPECT_TRUE(takeSent().empty()) << "no keyboard before the window is active";
    program->window().removeEventFilter(&noActivation);
}

// Only score files are opened: a .txt argument leaves the box empty, nothing plays, and the tab
// widget 选择夹1 stays visible, where a loaded score hides it.
TEST_F(ScoreFileWindowTest, OtherArgumentsAreNotOpened) {
    const std::string path = writeScore("song.txt");
    start({path});
    settle();
    EXPECT_EQ(editor()->toPlainText(), QString());
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_TRUE(named<QTabWidget>("选择夹1")->isVisible());
}

} // namespace
} // namespace tastoria
