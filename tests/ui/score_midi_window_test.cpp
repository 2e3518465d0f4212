/*
 * Checks the score box's MIDI commands through the running program: import from the menu or from a
 * dropped file, the refusal messages for files that are not usable MIDI, export of the box's
 * score, and live recording at the caret. Each test starts the program, fetches the score box and
 * the speed box by object name, and triggers the quick-switch item that shows the score box. File
 * dialogs and other modal windows are answered by a ModalAnswers member, which takes queued paths
 * and records the track dialog's choices and every message box it meets.
 */
#include "modal_answers.h"
#include "program_fixture.h"
#include "sound/midi_file_reader.h"
#include "support/midi_file_builder.h"

#include <QComboBox>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::u;
namespace xkey = test::xkey;

class ScoreMidiWindowTest : public test::ProgramTest {
protected:
    void SetUp() override {
        start();
        // Turned off so that message boxes are left to answers, whose messages list the refusal
        // checks read.
        closesMessageBoxes = false;
        box = named<QPlainTextEdit>("曲谱编辑框");
        speed = named<QComboBox>("速度");
        menuItem("        快速切换        ", "     显示曲谱      ")->trigger();
    }

    void command(const char* item) {
        menuItem("曲谱框", item)->trigger();
        settle();
    }

    // Empty when no notice has been shown yet; otherwise it is the first argument of the latest
    // notice.
    QString lastNotice() const {
        return shownNotices->isEmpty() ? QString() : shownNotices->last().at(0).toString();
    }

    // A tune of eighth notes at 120 beats a minute, with a drum part on its own channel.
    std::string tuneWithDrums() {
        test::MidiTrackBuilder track;
        // The deltas 0, 0, 48 and 48 at 96 ticks a quarter put 60 and the drum 36 on channel 9 at
        // tick 0, then 62 at 48 and 64 at 96, each an eighth apart.
        track.noteOn(0, 60).noteOn(0, 36, 9).noteOn(48, 62).noteOn(48, 64).end();
        return test::midiFile(0, 96, {track.bytes()});
    }

    QPlainTextEdit* box = nullptr;
    QComboBox* speed = nullptr;
    test::ModalAnswers answers;
};

TEST_F(ScoreMidiWindowTest, ImportFromTheMenuOrByDroppingAFileAndRefuseWhatIsNoMidiFile) {
    test::writeFile(dir.file("tune.mid"), tuneWithDrums());
    setScore(u("qwe"));
    answers.paths.push_back(QString::fromStdString(dir.file("tune.mid")));
    command("导入MIDI文件...");
    // The drum channel beside the melody makes a second part, so the track dialog is shown once.
    ASSERT_EQ(answers.trackChoices.size(), 1u) << "two parts: the track dialog asks";
    EXPECT_EQ(answers.trackChoices[0], (std::vector<int>{0})) << "the drums are off at first";
    EXPECT_EQ(box->toPlainText(), u("OPQ"));
    // Eighths gave 250 here; the dropped tune below, with quarter notes 96 ticks apart, gives 500,
    // twice the step.
    EXPECT_EQ(speed->currentText(), u("250"));
    // The box held a score: the notice says how to get it back.
    EXPECT_EQ(lastNotice(), u("MIDI文件已转换为曲谱：放入3个音符，其中0个移动了八度，0个未能放入。"
                              "原来的曲谱可用“撤销”恢复。"));
    box->undo();
    EXPECT_EQ(box->toPlainText(), u("qwe")) << "one edit, undone at once";

    test::MidiTrackBuilder melody;
    melody.noteOn(0, 72).noteOn(96, 74).end();
    test::writeFile(dir.file("dropped.MIDI"), test::midiFile(0, 96, {melody.bytes()}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("dropped.MIDI")))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box->viewport(), &enter); // a drop goes where the drag entered
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(box->viewport(), &drop);
    settle();
    EXPECT_EQ(box->toPlainText(), u("VW"));
    EXPECT_EQ(speed->currentText(), u("500"));

    test::writeFile(dir.file("bad.mid"), "MThd");
    answers.paths.push_back(QString::fromStdString(dir.file("bad.mid")));
    command("导入MIDI文件...");
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].title, u("错误"));
    EXPECT_EQ(answers.messages[0].text, u("该文件不是标准MIDI文件。"));
    EXPECT_EQ(box->toPlainText(), u("VW")) << "the box keeps its score";

    // The reasons are the window's own words, not the reader's English ones.
    test::MidiTrackBuilder broken;
    broken.noteOn(0, 72).noteOn(96, 74).end();
    const std::string whole = test::midiFile(1, 96, {broken.bytes(), broken.bytes()});
    // Dropping the last three bytes ends the file inside the second track.
    const std::string cut = whole.substr(0, whole.size() - 3);
    const std::string format2 = test::midiFile(2, 96, {broken.bytes()});
    // The first 11 bytes stop short of the 14-byte MThd header chunk, so that file ends in its
    // header.
    const std::pair<std::string, const char*> refused[] = {
        {cut, "该文件已损坏（文件在第2音轨中结束）。"},
        {whole.substr(0, 11), "该文件已损坏（文件在文件头中结束）。"},
        {format2, "不支持该MIDI文件的格式（格式2：多个独立的序列，无法作为一首曲子演奏）。"},
    };
    // Each case clears the recorded messages and reuses bad.mid, so each must raise exactly one
    // message.
    for (const auto& [bytes, text] : refused) {
        answers.messages.clear();
        test::writeFile(dir.file("bad.mid"), bytes);
        answers.paths.push_back(QString::fromStdString(dir.file("bad.mid")));
        command("导入MIDI文件...");
        ASSERT_EQ(answers.messages.size(), 1u) << text;
        EXPECT_EQ(answers.messages[0].text, u(text));
    }
}

TEST_F(ScoreMidiWindowTest, ExportWritesWhatAutoPlaySends) {
    setScore(u("q(we)"));
    speed->setEditText(u("200"));
    answers.paths.push_back(QString::fromStdString(dir.file("out.mid")));
    command("导出MIDI文件...");
    MidiFileReadResult read = readMidiFile(test::readFile(dir.file("out.mid")));
    ASSERT_TRUE(read.file) << read.error;
    std::vector<std::pair<std::uint64_t, int>> noteOns;
    for (const MidiFileEvent& event : read.file->tracks.at(0)) {
        // Only note-ons with nonzero velocity count, since a note-on of velocity 0 acts as a
        // note-off.
        if (event.isChannelMessage() && (event.status() & 0xF0) == 0x90 && event.data2() > 0) {
            noteOns.emplace_back(event.tick, event.data1());
        }
    }
    // The bracketed we sound together, both at tick 200, one step after the q at 0 with the speed
    // at 200.
    EXPECT_EQ(noteOns, (std::vector<std::pair<std::uint64_t, int>>{{0, 64}, {200, 74}, {200, 43}}));
}

TEST_F(ScoreMidiWindowTest, RecordingWritesWhatWasPlayedAtTheCaret) {
    // The caret is at 1, between the two dashes, so the recording goes in the middle.
    setScore(u("--"), 1, 1);
    speed->setEditText(u("1000")); // a step long enough for the test's own timing
    command("录制曲谱");
    EXPECT_TRUE(menuItem("曲谱框", "录制曲谱")->isChecked());
    tap(xkey::kA);
    // One step passes between the two keys, and they land as the adjacent characters A and Q.
    QTest::qWait(1000);
    tap(xkey::kQ);
    command("录制曲谱");
    EXPECT_FALSE(menuItem("曲谱框", "录制曲谱")->isChecked());
    // Both notes are written at the caret, which leaves the second dash after them.
    EXPECT_EQ(box->toPlainText(), u("-AQ-"));
    EXPECT_FALSE(box->isReadOnly()) << "the box is unlocked for the recording";
    EXPECT_EQ(lastNotice(), u("录制结束，已写入2个音符。"));

    // At the end of the text, the recording starts a line of its own.
    box->moveCursor(QTextCursor::End);
    command("录制曲谱");
    tap(xkey::kA);
    command("录制曲谱");
    // The second recording starts after a line feed because the caret was at the end.
    EXPECT_EQ(box->toPlainText(), u("-AQ-\nA"));
}

} // namespace
} // namespace tastoria
