#include "text/gbk.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/score/qt_player_host.h"
#include "ui/score/score_box_text.h"
#include "ui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace tastoria {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Byte offsets of the engine's GBK text against positions of the widget's text.
TEST(ScoreBoxText, MapsGbkBytesToWidgetPositions) {
    // 八 = 2 bytes, CR LF = 2 bytes, "\x81" alone at the end does not decode.
    const ScoreBoxText text = ScoreBoxText::fromGbk(gbk("八q\r\nw") + "\n\x81");
    EXPECT_EQ(text.widgetText(), u("八q\nw\n\uFFFD"));
    const struct {
        std::size_t byte;
        int down;
        int up;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 2, 2}, {4, 2, 3},
                 {5, 3, 3}, {6, 4, 4}, {7, 5, 5}, {8, 6, 6}, {99, 6, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(text.widgetPosition(c.byte), c.down) << c.byte;
        EXPECT_EQ(text.widgetPosition(c.byte, true), c.up) << c.byte;
    }
    const std::size_t bytes[] = {0, 2, 3, 5, 6, 7, 8, 8};
    for (int position = 0; position < 8; ++position) {
        EXPECT_EQ(text.byteOffset(position), bytes[position]) << position;
    }
}

TEST(ScoreBoxText, BadBytesDoNotShiftTheCharactersAfterThem) {
    // A lead byte followed by a line feed: the pair does not decode, and the characters after it
    // must still map to their own bytes.
    const ScoreBoxText text = ScoreBoxText::fromGbk(std::string("\x81\n") + gbk("八q"));
    const QString shown = text.widgetText();
    ASSERT_TRUE(shown.endsWith(u("八q")));
    const int q = static_cast<int>(shown.size()) - 1;
    EXPECT_EQ(text.byteOffset(q), 4u);
    EXPECT_EQ(text.widgetPosition(4), q);
}

// fromGbk maps whole characters in one pass when the text decodes cleanly; whatever the text, it
// must give the widget text and the position map that decoding each character alone gives.
TEST(ScoreBoxText, AgreesWithThePieceByPieceMapping) {
    const std::string pieces[] = {"q",       " ",      "(",        "\r\n",    "\r",
                                  "\n",      "\t",     gbk("八"),  gbk("调"), gbk("①"),
                                  gbk("【"), "\x81\n", "\xFF\xFF", "\x80"};
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (auto count = random() % 30; count > 0; --count) {
            text += pieces[random() % std::size(pieces)];
        }
        if (random() % 4 == 0) {
            text += '\xB0'; // half a character at the end
        }
        const ScoreBoxText fast = ScoreBoxText::fromGbk(text);
        const ScoreBoxText reference = ScoreBoxText::fromGbkPieceByPiece(text);
        ASSERT_EQ(fast.widgetText(), reference.widgetText()) << ::testing::PrintToString(text);
        for (int position = 0; position <= reference.widgetText().size() + 1; ++position) {
            ASSERT_EQ(fast.byteOffset(position), reference.byteOffset(position))
                << ::testing::PrintToString(text) << " at " << position;
        }
        for (std::size_t byte = 0; byte <= text.size(); ++byte) {
            ASSERT_EQ(fast.widgetPosition(byte), reference.widgetPosition(byte));
            ASSERT_EQ(fast.widgetPosition(byte, true), reference.widgetPosition(byte, true));
        }
    }
}

TEST(ScoreBoxText, WidgetTextBecomesGbkWithCrLf) {
    const ScoreBoxText text = ScoreBoxText::fromWidget(u("八q\nw\U0001F600x"));
    EXPECT_EQ(text.gbk(), gbk("八q\r\nw?x"));
    // 八 q \n w (surrogate pair: two positions, one "?") x
    const std::size_t bytes[] = {0, 2, 3, 5, 6, 6, 7, 8};
    for (int position = 0; position < 8; ++position) {
        EXPECT_EQ(text.byteOffset(position), bytes[position]) << position;
    }
    EXPECT_EQ(ScoreBoxText::fromWidget(text.widgetText()).gbk(), text.gbk());
}

class QtPlayerHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    QPlainTextEdit editor;
    QComboBox speed;
    QAction play{u("&P.自动演奏")};
    QAction quickSwitch{u("     停止演奏")};
    std::unique_ptr<QtPlayerHost> host;

    void SetUp() override {
        speed.setEditable(true);
        speed.setEditText(u("150"));
        host = std::make_unique<QtPlayerHost>(editor, speed, play, quickSwitch);
    }
};

// Setters from a worker: the getters answer at once, the widgets change on the GUI thread in
// call order.
TEST_F(QtPlayerHostTest, SettersFromAWorkerAreAnsweredAtOnceAndShownInOrder) {
    const std::string text = gbk("八加qw\r\nx");
    std::thread([&] {
        host->setEditorText(text);
        host->setEditorSelection({4, 3});
        host->setPlayCaption(gbk("&P.停止演奏"));
        host->setEditorReadOnly(true);
        EXPECT_EQ(host->editorText(), text);
        EXPECT_EQ(host->editorSelection().start, 4u);
        EXPECT_EQ(host->editorSelection().length, 3u);
    }).join();
    EXPECT_TRUE(editor.toPlainText().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.toPlainText(), u("八加qw\nx"));
    EXPECT_EQ(editor.textCursor().selectionStart(), 2);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 5) << "the CR of CR LF selects the line break";
    EXPECT_EQ(play.text(), u("&P.停止演奏"));
    EXPECT_TRUE(editor.isReadOnly());
    // Applying the posted changes did not feed the widget's state back into the copy.
    EXPECT_EQ(host->editorText(), text);
    EXPECT_EQ(host->editorSelection().length, 3u);
}

TEST_F(QtPlayerHostTest, FollowsTheUsersEditsInBytes) {
    editor.setPlainText(u("删q\nw"));
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    EXPECT_EQ(host->editorText(), gbk("删q\r\nw"));
    EXPECT_EQ(host->editorSelection().start, 2u);
    EXPECT_EQ(host->editorSelection().length, 3u);
    speed.setEditText(u("70"));
    EXPECT_EQ(host->speedText(), "70");
    host->setEditorSelection({3, 100});
    EXPECT_EQ(host->editorSelection().length, 3u) << "ends at the end of the text";
}

} // namespace
} // namespace tastoria
