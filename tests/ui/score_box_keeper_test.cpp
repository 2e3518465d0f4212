// The score box's text and selection kept in the data directory: back after a restart, and after
// a kill, since the file is written a moment after typing pauses rather than at exit.
#include "program_fixture.h"
#include "ui/score/score_box_keeper.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <filesystem>

namespace tastoria {
namespace {

using test::u;

class ScoreBoxKeeperTest : public test::ProgramTest {
protected:
    QPlainTextEdit* box() { return named<QPlainTextEdit>("曲谱编辑框"); }
    std::string keptFile() const { return dir.file("ScoreBox.txt"); }

    // Waits until the kept file holds text (written while the program runs on).
    void waitForKept(const QString& text) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QString::fromStdString(test::readFile(keptFile())).endsWith(u("\n") + text);
            },
            5000))
            << test::readFile(keptFile());
    }
};

TEST_F(ScoreBoxKeeperTest, TheTextAndSelectionComeBackAfterARestartAndAfterAKill) {
    start();
    EXPECT_EQ(box()->toPlainText(), QString()); // nothing kept yet
    const QString typed = u("qwe (asd)\n八加 zxc 乐");
    setScore(typed, 12, 4); // selected backwards, as a drag from the end does
    waitForKept(typed);

    // A kill now leaves this file: the program never got to its exit.
    const std::string atTheKill = test::readFile(keptFile());
    // More typing, then a proper exit, which writes what waited.
    setScore(typed + u(" rty"), 0, 3);
    program.reset();
    start();
    EXPECT_EQ(box()->toPlainText(), typed + u(" rty"));
    EXPECT_EQ(box()->textCursor().selectionStart(), 0);
    EXPECT_EQ(box()->textCursor().selectionEnd(), 3);

    program.reset();
    test::writeFile(keptFile(), atTheKill);
    start();
    EXPECT_EQ(box()->toPlainText(), typed);
    EXPECT_EQ(box()->textCursor().anchor(), 12);
    EXPECT_EQ(box()->textCursor().position(), 4);
}

TEST_F(ScoreBoxKeeperTest, WritesOnlyAfterTypingPausesAndSurvivesABadFile) {
    QPlainTextEdit edit;
    ScoreBoxKeeper keeper(edit, keptFile());
    edit.setPlainText(u("q"));
    EXPECT_TRUE(keeper.pending());
    EXPECT_FALSE(std::filesystem::exists(keptFile())); // not at every key
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(keptFile()); }, 5000));
    EXPECT_EQ(test::readFile(keptFile()), "selection 0 0\nq"); // setPlainText leaves the caret at 0

    // A file changed by hand: places past the end are clamped; a file of another kind is left.
    const struct {
        std::string bytes;
        bool restored;
        QString text;
    } cases[] = {
        {"selection 99 -3\nabc", true, u("abc")},
        {"selection 1 2\n", true, QString()},
        {"selection x 2\nabc", false, QString()},
        {"qwe", false, QString()},
        {"", false, QString()},
    };
    for (const auto& c : cases) {
        QPlainTextEdit other;
        test::writeFile(keptFile(), c.bytes);
        ScoreBoxKeeper reader(other, keptFile());
        EXPECT_EQ(reader.restore(), c.restored) << c.bytes;
        EXPECT_EQ(other.toPlainText(), c.text) << c.bytes;
        EXPECT_FALSE(reader.pending()) << c.bytes; // restoring writes nothing back
    }
    QPlainTextEdit clamped;
    test::writeFile(keptFile(), "selection 99 -3\nabc");
    ScoreBoxKeeper reader(clamped, keptFile());
    ASSERT_TRUE(reader.restore());
    EXPECT_EQ(clamped.textCursor().anchor(), 3);
    EXPECT_EQ(clamped.textCursor().position(), 0);
}

} // namespace
} // namespace tastoria
