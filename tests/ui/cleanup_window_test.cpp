/*
 * Drives a CleanupWindow the way a user would. The clipboard is filled through QMimeData, buttons
 * and check boxes are found by object name and clicked, and the result is read back from the text
 * area named 文本区. SetUp starts a timer that accepts every modal message box and records its text
 * in alerts, so a click that raises a warning still returns and the test can check the warning
 * afterwards. The static replaced is also checked directly, and a last fixture opens the window
 * from the program's menu.
 */
#include "program_fixture.h"
#include "support/test_support.h"
#include "ui/score/cleanup_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>

namespace tastoria {
namespace {

using test::u;

class CleanupWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        // Every message box the window opens is closed at once and kept.
        auto* timer = new QTimer(&window);
        // The timer is a child of window, so it dies with it. A message box's exec runs its own
        // event loop, and this 5 ms timer still fires inside that loop.
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                alerts.push_back(box->text());
                box->accept();
            }
        });
        timer->start(5);
    }

    // A null html leaves the clipboard with plain text only, which is how the no-HTML case is
    // made. An empty but non-null string would still set HTML.
    static void setClipboard(const QString& html, const QString& plain = u("qw")) {
        auto* data = new QMimeData;
        data->setText(plain);
        if (!html.isNull()) {
            data->setHtml(html);
        }
        QGuiApplication::clipboard()->setMimeData(data);
    }

    void click(const char* caption) {
        auto* button = window.findChild<QPushButton*>(u(caption));
        ASSERT_NE(button, nullptr) << caption;
        button->click();
    }
    QCheckBox* box(const char* caption) {
        auto* found = window.findChild<QCheckBox*>(u(caption));
        EXPECT_NE(found, nullptr) << caption;
        return found;
    }
    QPlainTextEdit* textArea() { return window.findChild<QPlainTextEdit*>(u("文本区")); }
    QString text() { return textArea()->toPlainText(); }
    void setText(const QString& text) { textArea()->setPlainText(text); }
    void setField(const char* name, const QString& text) {
        window.findChild<QLineEdit*>(u(name))->setText(text);
    }

    CleanupWindow window;
    std::vector<QString> alerts;
};

// This is the expected result of converting forum_copy.html with the boxes as the window starts.
// It begins and ends with a newline, so two conversions appended give forumNotes + forumNotes with
// no separator.
const QString forumNotes = u("\n【小星星】 作者：琴友\nqqtt yyt\nrree wwq\nttrr eew\nttrr eew\n"
                             "qqtt yyt\nrree wwq\n(qe) - {tyu}\n");

QString forumCopy() {
    return QString::fromStdString(
        test::readFile(std::string(TASTORIA_TEST_DATA) + "/cleanup/forum_copy.html"));
}

TEST_F(CleanupWindowTest, ConvertsTheClipboardWithTheCheckBoxes) {
    EXPECT_EQ(window.windowTitle(), u("Tastoria软件曲谱去乱码专用工具"));
    EXPECT_EQ(window.size(), QSize(560, 635));
    setClipboard(forumCopy());
    setText(u("old"));
    click("转换(覆盖)");
    EXPECT_EQ(text(), forumNotes);
    click("转换(追加)");
    EXPECT_EQ(text(), forumNotes + forumNotes);

    box("屏蔽干扰码")->click();
    click("转换(覆盖)");
    // Checking 屏蔽干扰码 changes what the conversion keeps, so the output now holds this string.
    EXPECT_TRUE(text().contains(u("k3Xqqqtt yyt"))) << text().toStdString();

    setClipboard(u("<a href='http://x/'><b>qw</b></a>"));
    click("转换(覆盖)");
    EXPECT_EQ(text(), u("[url=http://x/][b]qw[/b][/url]"));
    click("预览曲谱 ");
    auto* preview = window.findChild<QTextBrowser*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->toPlainText(), u("qw")) << "the preview shows the page as copied";
    box("屏蔽超链接")->click();
    box("屏蔽字体属性")->click();
    EXPECT_TRUE(box("屏蔽粗体")->isChecked() && box("屏蔽下划线")->isChecked());
    click("转换(覆盖)");
    EXPECT_EQ(text(), u("qw"));
    box("启用图片过滤")->click();
    click("转换(追加)");
    EXPECT_EQ(text(), u("qw")) << "image-filter mode leaves the text alone";
    EXPECT_TRUE(alerts.empty());

    textArea()->undo();
    // One undo brings back the text from before the last overwrite. So the image-filter append,
    // which changed nothing, added no undo step of its own.
    EXPECT_EQ(text(), u("[url=http://x/][b]qw[/b][/url]")) << "each conversion is one undo step";
}

// There are three attempts. Append and overwrite run with a clipboard holding only plain text,
// then overwrite runs with an emptied clipboard. Each raises the same alert, and neither mode
// touches the existing text.
TEST_F(CleanupWindowTest, ClipboardWithoutHtmlIsAlertedAndLosesNothing) {
    setText(u("my notes"));
    setClipboard(QString());
    click("转换(追加)");
    click("转换(覆盖)");
    QGuiApplication::clipboard()->clear();
    click("转换(覆盖)");
    EXPECT_EQ(alerts, std::vector<QString>(3, u("剪贴版不存在超文本数据！")));
    EXPECT_EQ(text(), u("my notes"));
}

TEST_F(CleanupWindowTest, LineToolsCopyAndClear) {
    const struct {
        const char* button;
        QString before;
        QString after;
    } cases[] = {
        {"清除空行", u("qw \n\n\n  er\nty"), u("qw\ner\nty")},
        {"清除多余", u("qw\n\n\n\ner"), u("qw\n\ner")},
        {"增加空行", u("qw\ner"), u("qw\n\ner")},
        {"分析超链接", u("qw\n  http://a/b.mid\nsee http://c"),
         u("qw\n  [url]http://a/b.mid[/url]\nsee http://c")},
        {"清空内容", u("qw"), QString()},
    };
    for (const auto& c : cases) {
        setText(c.before);
        click(c.button);
        EXPECT_EQ(text(), c.after) << c.button;
    }
    setText(u("乐谱\nqw"));
    click("复制到剪贴板");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("乐谱\nqw"));
}

TEST_F(CleanupWindowTest, FindAndReplace) {
    const struct {
        QString text;
        QString find;
        QString replacement;
        bool regularExpression;
        QString result;
    } cases[] = {
        {u("(qe) [qe] QE.*"), u("(qe)"), u("$&"), false, u("$& [qe] QE.*")},
        {u("a.b a+b"), u("a.b"), u("x"), false, u("x a+b")},
        {u("Qw qW qq"), u("qw"), u("e"), true, u("e e qq")},
        {u("qw er"), u("(\\w)(\\w)"), u("$2$1$$"), true, u("wq$ re$")},
        {u("qw"), u(""), u("x"), true, u("qw")},
    };
    // In literal mode, brackets, dots and $& are taken as they are. In regular-expression mode,
    // matching ignores case, $1 and $2 insert groups and $$ gives one dollar, so qw becomes wq$.
    // An empty pattern leaves the text unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(CleanupWindow::replaced(c.text, c.find, c.replacement, c.regularExpression),
                  c.result)
            << c.find.toStdString();
    }

    setText(u("(qe) qe"));
    // The regex box starts checked, as RestoreDefaults shows, so this click turns it off and (qe)
    // is matched literally.
    box("使用正则语法")->click();
    setField("查找", u("(qe)"));
    setField("替换", u("[qe]"));
    click("开始替换");
    EXPECT_EQ(text(), u("[qe] qe"));

    box("使用正则语法")->click();
    setField("查找", u("(qe"));
    click("开始替换");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].startsWith(u("查找内容不是有效的正则表达式")));
    EXPECT_EQ(text(), u("[qe] qe"));
}

TEST_F(CleanupWindowTest, RestoreDefaultsResetsBoxesAndFields) {
    for (const char* caption : {"屏蔽图片", "屏蔽干扰码", "屏蔽字体属性", "使用正则语法"}) {
        box(caption)->click();
    }
    setField("查找", u("a"));
    setField("替换", u("b"));
    click("恢复默认");
    EXPECT_EQ(window.options(), CleanupOptions{});
    EXPECT_FALSE(box("屏蔽字体属性")->isChecked());
    EXPECT_TRUE(box("使用正则语法")->isChecked());
    EXPECT_TRUE(window.findChild<QLineEdit*>(u("查找"))->text().isEmpty());
    EXPECT_TRUE(window.findChild<QLineEdit*>(u("替换"))->text().isEmpty());
}

class CleanupMenuTest : public test::ProgramTest {};

TEST_F(CleanupMenuTest, MenuItemOpensTheWindowModally) {
    start();
    QString shownTitle;
    // trigger blocks in the modal window's event loop. This timer fires inside that loop, records
    // the title and rejects the window so that trigger returns. If no CleanupWindow is modal then,
    // shownTitle stays empty.
    QTimer::singleShot(50, [&shownTitle] {
        if (auto* window = qobject_cast<CleanupWindow*>(QApplication::activeModalWidget())) {
            shownTitle = window->windowTitle();
            window->reject();
        }
    });
    menuItem("T&.选项", "&D.曲谱去乱码")->trigger();
    EXPECT_EQ(shownTitle, u("Tastoria软件曲谱去乱码专用工具"));
}

} // namespace
} // namespace tastoria
