#include "program_fixture.h"
#include "ui/frame/notice_overlay.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QDir>
#include <QTabWidget>

namespace tastoria {
namespace {

using test::u;

// The running program as a user sees it: keys held, a score half played, a notice showing. With
// TASTORIA_SCREENSHOT_DIR set it saves the picture there (scripts/screenshots.sh).
class WindowLookProgram : public test::ProgramTest {};

TEST_F(WindowLookProgram, NoticeSitsOverTheKeyboardPictureClearOfTheStrip) {
    start();
    named<QTabWidget>("选择夹1")->hide();
    setScore(u("QWER TYU IOP\n[AD] G H J K L\nZXCV BNM\n"), 0, 16);
    press(test::xkey::kLeftShift);
    press(test::xkey::kA);
    press(test::xkey::kEnter);
    program->notifier().show(
        gbk("开启此功能在演奏速度比较快的时候，\r\n由于程序界面刷频率过高，会提高CPU\r\n"
            "占用及增加程序响应延迟。"),
        1);
    settle();

    const NoticeOverlay& overlay = program->noticeOverlay();
    ASSERT_TRUE(overlay.isShowing());
    const QRect strip = program->window().pianoStrip()->geometry();
    EXPECT_TRUE(program->window().clientArea()->rect().contains(overlay.geometry()));
    EXPECT_GT(overlay.geometry().top(), strip.bottom());
    // The speed and velocity controls stay uncovered.
    const QWidget* deck = program->window().control<QWidget>(u("soundDeck"));
    ASSERT_NE(deck, nullptr);
    EXPECT_LT(overlay.geometry().right(), deck->geometry().left());

    const QString shots = qEnvironmentVariable("TASTORIA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(300); // past the fade-in
        QDir().mkpath(shots);
        EXPECT_TRUE(program->window().grab().save(shots + u("/program-playing.png")));
    }
    release(test::xkey::kEnter);
    release(test::xkey::kA);
    release(test::xkey::kLeftShift);
}

} // namespace
} // namespace tastoria
