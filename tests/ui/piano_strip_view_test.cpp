#include "ui/keyboard/piano_strip_view.h"
#include "ui/skin/interface_look.h"
#include "ui_test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

class PianoStripViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }
    void SetUp() override { strip.setKeys(test::designStripKeys()); }
    PianoStripView strip;
};

TEST_F(PianoStripViewTest, FindsTheKeyUnderAPointBlackOverWhite) {
    ASSERT_EQ(strip.keys().size(), 92u);
    const struct {
        QPoint point;
        int note;
    } cases[] = {
        {{0, 10}, 21},                      // A0, left of the first black key
        {{8, 10}, 22},                      // A#0 lies over A0 and B0
        {{8, 50}, 21},                      // below the black key: the white key under it
        {{11, 50}, 23},                     // the shared edge column belongs to the key drawn later
        {{29, 0}, 25},                      // C#1
        {{580, 38}, 111},                   // the last black key's lowest row
        {{580, 39}, 110},                   // just below it: the white key under it
        {{585, 39}, 112}, {{593, 68}, 112}, // the last white key's corner
        {{300, 69}, 0},                     // the strip's bottom row lies below every key
        {{-5, 10}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip.noteAt(c.point), c.note) << c.point.x() << "," << c.point.y();
    }
    EXPECT_EQ(strip.keyRect(60), QRect(-12 + 11 * 24, -1, 12, 70));
    EXPECT_TRUE(strip.keyRect(20).isNull());
}

TEST_F(PianoStripViewTest, LightsKeysByNoteAndIgnoresNotesWithoutAKey) {
    strip.setLit(60, true);
    strip.setLit(61, true);
    for (int note : {0, 20, 113, -3}) {
        strip.setLit(note, true);
        EXPECT_FALSE(strip.isLit(note)) << note;
    }
    EXPECT_TRUE(strip.isLit(60));
    EXPECT_TRUE(strip.isLit(61));
    strip.setLit(61, false);
    EXPECT_FALSE(strip.isLit(61));
    strip.clearLit();
    EXPECT_FALSE(strip.isLit(60));
    strip.setLit(62, true);
    strip.setKeys(test::designStripKeys());
    EXPECT_FALSE(strip.isLit(62)); // new keys start idle
}

TEST_F(PianoStripViewTest, ReportsEachKeyPassedOverWhileTheButtonIsDown) {
    QSignalSpy pressed(&strip, &PianoStripView::pressed);
    QSignalSpy dragged(&strip, &PianoStripView::draggedOver);
    QSignalSpy released(&strip, &PianoStripView::released);
    auto at = [&](int note, int y) {
        return QPoint(strip.keyRect(note).center().x(), y);
    };

    // From C4 to E4 over the black keys between, then off the strip's keys.
    test::dragWithLeftButton(&strip, {at(60, 60), at(60, 50), at(61, 20), at(62, 60), at(63, 20),
                                      at(64, 60), QPoint(300, 69)});
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 60);
    std::vector<int> passed;
    for (const QList<QVariant>& signal : dragged) {
        passed.push_back(signal[0].toInt());
    }
    EXPECT_EQ(passed, (std::vector<int>{61, 62, 63, 64, 0}));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released[0][0].toInt(), 0);
}

} // namespace
} // namespace tastoria

namespace tastoria {
namespace {

// The strip keeps practice's marks by note as the keyboard picture does: a guide under the
// pressed colour, a flash over it; a black key lit by a guide keeps its edge.
TEST_F(PianoStripViewTest, GuidesAndFlashesShowApartFromThePressedState) {
    const GuideColours colours;
    auto faceOf = [this](int note) {
        const QRect r = strip.keyRect(note);
        return strip.grab().toImage().pixelColor(r.center().x(), r.bottom() - 4);
    };
    strip.setGuide(60, KeyGuide::Next);
    strip.setGuide(61, KeyGuide::AfterNext);
    strip.setGuide(20, KeyGuide::Next); // no key: ignored
    EXPECT_EQ(strip.guide(20), KeyGuide::None);
    EXPECT_EQ(faceOf(60), colours.next);
    EXPECT_EQ(faceOf(61), colours.afterNext);
    strip.setLit(60, true);
    EXPECT_EQ(faceOf(60), keyLitColour());
    strip.flash(60, KeyFlash::Wrong);
    EXPECT_EQ(faceOf(60), colours.wrong);
    strip.flash(60, KeyFlash::None);
    EXPECT_EQ(faceOf(60), keyLitColour());
    strip.setLit(60, false);
    EXPECT_EQ(faceOf(60), colours.next);
    strip.clearGuides();
    EXPECT_EQ(faceOf(60), QColor(Qt::white));
    EXPECT_EQ(strip.guide(61), KeyGuide::None);
}

} // namespace
} // namespace tastoria
