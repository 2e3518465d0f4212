/*
 * Checks the keyboard picture widget: its fixed set of keys, each either named from a key code or
 * a decoration with only a caption, and their layout in rows within the picture's fixed size. It
 * also covers hit-testing by point, lighting and the repaints it causes, mouse signals reported by
 * key name, and guide and flash colours read back from a grab of the widget. Names always come
 * from KeyboardPicture::keyName. The only names spelled out are the form of one name and Enter's
 * lower part.
 */
#include "ui/keyboard/keyboard_picture.h"
#include "ui/skin/interface_look.h"
#include "ui_test_support.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace tastoria {
namespace {

// Pairs a key code with the caption the picture must show on that key.
struct PlayableKey {
    int vk;
    const char* caption;
};

// The 60 keys of the key map in list order, with the captions of their labels.
const PlayableKey playableKeys[] = {
    {112, "F1"},  {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"},  {118, "F7"},
    {119, "F8"},  {192, "`"},  {49, "1"},   {50, "2"},   {51, "3"},   {52, "4"},    {53, "5"},
    {54, "6"},    {55, "7"},   {56, "8"},   {57, "9"},   {48, "0"},   {189, "-"},   {187, "="},
    {9, "Tab"},   {81, "Q"},   {87, "W"},   {69, "E"},   {82, "R"},   {84, "T"},    {89, "Y"},
    {85, "U"},    {73, "I"},   {79, "O"},   {80, "P"},   {219, "["},  {221, "]"},   {13, "Ent"},
    {20, "Caps"}, {65, "A"},   {83, "S"},   {68, "D"},   {70, "F"},   {71, "G"},    {72, "H"},
    {74, "J"},    {75, "K"},   {76, "L"},   {186, ";"},  {8, "back"}, {32, "空格"}, {222, "'"},
    {220, "\\"},  {191, "/"},  {190, "."},  {188, ","},  {77, "M"},   {78, "N"},    {66, "B"},
    {86, "V"},    {67, "C"},   {88, "X"},   {90, "Z"},
};

// Shortens the static name lookup; for 112 it gives "按键112", as the first test checks.
QString nameOf(int vk) {
    return KeyboardPicture::keyName(vk);
}

class KeyboardPictureTest : public ::testing::Test {
protected:
    // Creates the shared test application once, before any fixture builds its widget, since a Qt
    // widget needs an application to exist first.
    static void SetUpTestSuite() { test::testApplication(); }
    // gtest builds a new fixture for each test, so lit keys, guides and flashes never carry over
    // between tests.
    KeyboardPicture picture;
};

TEST_F(KeyboardPictureTest, HoldsTheSixtyKeysOfTheKeyMapWithTheirCaptions) {
    // Guards the table itself, so a dropped row fails here rather than going unchecked by the
    // loop.
    ASSERT_EQ(std::size(playableKeys), 60u);
    for (const PlayableKey& key : playableKeys) {
        // Tags a failure with the key code, since the loop otherwise gives no hint which key
        // failed.
        SCOPED_TRACE(key.vk);
        EXPECT_TRUE(picture.hasKey(nameOf(key.vk)));
        EXPECT_EQ(picture.caption(nameOf(key.vk)), QString::fromUtf8(key.caption));
    }
    // Nothing else is named but Enter's lower part.
    int named = 0;
    for (const PictureKey& key : picture.keys()) {
        named += key.name.isEmpty() ? 0 : 1;
    }
    // 60 playable keys plus Enter's lower part give 61 named keys.
    EXPECT_EQ(named, 61);
    EXPECT_TRUE(picture.hasKey(QStringLiteral("标签68")));
    // Pins the form of a name: the code after a fixed prefix.
    EXPECT_EQ(nameOf(112), QStringLiteral("按键112"));
}

TEST_F(KeyboardPictureTest, ShowsTheDecorationKeysUnnamed) {
    // Counts unnamed keys by caption, because Shift, Ctrl, Win and Alt each appear twice.
    std::map<QString, int> decorations;
    for (const PictureKey& key : picture.keys()) {
        if (key.name.isEmpty()) {
            ++decorations[key.caption];
        }
    }
    // Captions such as "0", "5", "+", "Ent" and "." also belong to playable keys; counting only
    // unnamed keys keeps these decoration copies apart from them.
    const std::pair<const char*, int> expected[] = {
        {"Esc", 1}, {"F9", 1},  {"F10", 1},   {"F11", 1},  {"F12", 1}, {"Psc", 1},
        {"Slk", 1}, {"Brk", 1}, {"Shift", 2}, {"Ctrl", 2}, {"Win", 2}, {"Alt", 2},
        {"Ins", 1}, {"Del", 1}, {"↑", 1},     {"←", 1},    {"↓", 1},   {"→", 1},
        {"Num", 1}, {"0", 1},   {"5", 1},     {"+", 1},    {"Ent", 1}, {".", 1},
    };
    // Indexing the map inserts a zero for a missing caption, so an absent decoration fails as a
    // count of 0.
    for (const auto& [caption, count] : expected) {
        EXPECT_EQ(decorations[QString::fromUtf8(caption)], count) << caption;
    }
}

TEST_F(KeyboardPictureTest, EveryCaptionFitsItsKey) {
    int smaller = 0;
    for (const PictureKey& key : picture.keys()) {
        if (key.caption.isEmpty()) {
            continue;
        }
        // captionFont is static and takes only the caption and the rectangle, so every key can be
        // checked without painting.
        const QFont font = KeyboardPicture::captionFont(key.caption, key.rect);
        // Leaves at least one pixel of margin on each side: the advance must be at most the width
        // minus 2.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(key.caption), key.rect.width() - 2)
            << key.caption.toStdString();
        EXPECT_LE(QFontMetrics(font).height(), key.rect.height()) << key.caption.toStdString();
        // A point size under 7.5 counts as shrunk; at least one caption must be, or the fitting
        // never scales anything down.
        smaller += font.pointSizeF() < 7.5 ? 1 : 0;
    }
    EXPECT_GT(smaller, 0) << "the long captions are drawn smaller";
}

TEST_F(KeyboardPictureTest, LaysTheKeysOutInTheRowsOfAPcKeyboard) {
    // Each row left to right; rows top to bottom.
    const std::vector<std::vector<int>> rows = {
        {112, 113, 114, 115, 116, 117, 118, 119},
        {192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187, 8},
        {9, 81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221, 13},
        {20, 65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222, 220},
        {90, 88, 67, 86, 66, 78, 77, 188, 190, 191},
        {32},
    };
    // Starts below any real top so the first row passes the strictly-greater check.
    int previousTop = -1;
    for (const std::vector<int>& row : rows) {
        // A row's top comes from its first key, and every other key in the row must share it.
        const int top = picture.keyRect(nameOf(row.front())).top();
        EXPECT_GT(top, previousTop);
        previousTop = top;
        for (std::size_t i = 1; i < row.size(); ++i) {
            const QRect left = picture.keyRect(nameOf(row[i - 1]));
            const QRect right = picture.keyRect(nameOf(row[i]));
            EXPECT_EQ(right.top(), top) << row[i];
            // QRect::right() is the last pixel inside, so strictly greater means the keys share no
            // column, which proves both order and no overlap.
            EXPECT_GT(right.left(), left.right()) << row[i];
        }
    }
    // Uses A's width as the width of a letter key; the space bar must exceed five of them.
    EXPECT_GT(picture.keyRect(nameOf(32)).width(), 5 * picture.keyRect(nameOf(65)).width());
}

TEST_F(KeyboardPictureTest, KeysStayInsideThePictureAndNeverOverlap) {
    // The picture's Width and Height constants give the bounds, and the widget's size must match
    // them.
    const QRect bounds(0, 0, KeyboardPicture::Width, KeyboardPicture::Height);
    EXPECT_EQ(picture.size(), bounds.size());
    const std::vector<PictureKey>& keys = picture.keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // QRect::contains with a rectangle requires it to lie wholly inside.
        EXPECT_TRUE(bounds.contains(keys[i].rect)) << keys[i].caption.toStdString();
        // Starting j after i checks each unordered pair once.
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            // intersects is false for rectangles that only abut, so touching keys such as Enter's
            // two parts still pass.
            EXPECT_FALSE(keys[i].rect.intersects(keys[j].rect))
                << keys[i].caption.toStdString() << " / " << keys[j].caption.toStdString();
        }
    }
}

TEST_F(KeyboardPictureTest, EnterIsTwoLabelsJoinedIntoOneKey) {
    const QRect upper = picture.keyRect(nameOf(13));
    const QRect lower = picture.keyRect(QStringLiteral("标签68"));
    // The lower part starts on the row just below the upper part's last pixel, so the two touch
    // with no gap and share a right edge.
    EXPECT_EQ(lower.top(), upper.bottom() + 1);
    EXPECT_EQ(lower.right(), upper.right());
    EXPECT_GT(lower.height(), upper.height());
    EXPECT_LE(lower.width(), upper.width());
}

TEST_F(KeyboardPictureTest, FindsTheNamedKeyUnderAPoint) {
    for (const PictureKey& key : picture.keys()) {
        // Decoration keys have empty names, so for them keyAt must give an empty string too; the
        // corner checks rely on bottomRight being the last pixel inside.
        EXPECT_EQ(picture.keyAt(key.rect.center()), key.name) << key.caption.toStdString();
        EXPECT_EQ(picture.keyAt(key.rect.topLeft()), key.name);
        EXPECT_EQ(picture.keyAt(key.rect.bottomRight()), key.name);
    }
    const QRect a = picture.keyRect(nameOf(65));
    EXPECT_EQ(picture.keyAt(QPoint(a.right() + 1, a.center().y())), QString()); // the gap
    // The picture's top-left corner lies outside every key.
    EXPECT_EQ(picture.keyAt(QPoint(0, 0)), QString());
}

TEST_F(KeyboardPictureTest, LightsNamedKeysAndRepaintsOnlyThem) {
    // The widget must be shown for paint events to arrive.
    picture.show();
    // Collects the region of every paint event the picture receives.
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false lets each paint event still reach the picture.
            return false;
        }
    } recorder;
    // Flushes the first full paint before the filter is installed, so only repaints caused by the
    // setLit calls are recorded.
    QCoreApplication::processEvents();
    picture.installEventFilter(&recorder);

    picture.setLit(nameOf(65), true);
    picture.setLit(QStringLiteral("Esc"), true); // a caption, not a name
    // A name no key has is ignored rather than added, as the later isLit check shows.
    picture.setLit(QStringLiteral("按键999"), true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture.isLit(nameOf(65)));
    EXPECT_FALSE(picture.isLit(nameOf(83)));
    EXPECT_FALSE(picture.isLit(QStringLiteral("按键999")));
    // The painted area may reach one pixel beyond A's rectangle. All painting must fit inside
    // that, which shows that the caption and the unknown name repainted nothing.
    const QRect around = picture.keyRect(nameOf(65)).adjusted(-1, -1, 1, 1);
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(around.contains(recorder.painted.boundingRect()));

    picture.setLit(nameOf(13), true);
    picture.setLit(QStringLiteral("标签68"), true);
    // clearLit turns off every lit key at once, including both parts of Enter lit separately.
    picture.clearLit();
    EXPECT_FALSE(picture.isLit(nameOf(65)));
    EXPECT_FALSE(picture.isLit(nameOf(13)));
    EXPECT_FALSE(picture.isLit(QStringLiteral("标签68")));
    // Removed while the recorder still exists, since the picture outlives this test body.
    picture.removeEventFilter(&recorder);
}

TEST_F(KeyboardPictureTest, ReportsPressDragAndReleaseByKeyName) {
    QSignalSpy pressed(&picture, &KeyboardPicture::pressed);
    QSignalSpy dragged(&picture, &KeyboardPicture::draggedOver);
    QSignalSpy released(&picture, &KeyboardPicture::released);
    const QPoint a = picture.keyRect(nameOf(65)).center();
    const QPoint aEdge = picture.keyRect(nameOf(65)).topLeft();
    const QPoint s = picture.keyRect(nameOf(83)).center();
    // One pixel right of S lies between S and D and touches no key.
    const QPoint gap(picture.keyRect(nameOf(83)).right() + 1, s.y());
    const QPoint d = picture.keyRect(nameOf(68)).center();

    // Presses on A's centre, moves to A's corner on the same key, then to S, the gap and D, and
    // releases on D.
    test::dragWithLeftButton(&picture, {a, aEdge, s, gap, d});
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toString(), nameOf(65));
    // Moves within a key report nothing; leaving every key reports an empty name.
    ASSERT_EQ(dragged.count(), 3);
    EXPECT_EQ(dragged[0][0].toString(), nameOf(83));
    EXPECT_EQ(dragged[1][0].toString(), QString());
    EXPECT_EQ(dragged[2][0].toString(), nameOf(68));
    ASSERT_EQ(released.count(), 1);
    // The release reports the key under the pointer, D, not A where the press began.
    EXPECT_EQ(released[0][0].toString(), nameOf(68));

    // Other buttons and moves without a button report nothing.
    test::sendMouse(&picture, QEvent::MouseButtonPress, a, Qt::RightButton, Qt::RightButton);
    test::sendMouse(&picture, QEvent::MouseMove, s, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(pressed.count(), 1);
    // The right-button press and the buttonless move added nothing to the earlier counts.
    EXPECT_EQ(dragged.count(), 3);
}

TEST_F(KeyboardPictureTest, ADoubleClickIsASecondPressAndADoubleClick) {
    QSignalSpy pressed(&picture, &KeyboardPicture::pressed);
    QSignalSpy released(&picture, &KeyboardPicture::released);
    QSignalSpy doubled(&picture, &KeyboardPicture::doubleClicked);
    const QPoint f1 = picture.keyRect(nameOf(112)).center();
    test::sendMouse(&picture, QEvent::MouseButtonPress, f1, Qt::LeftButton, Qt::LeftButton);
    test::sendMouse(&picture, QEvent::MouseButtonRelease, f1, Qt::LeftButton, Qt::NoButton);
    // Qt delivers a double-click as press, release, double-click event and release; the
    // double-click event also counts as a press.
    test::sendMouse(&picture, QEvent::MouseButtonDblClick, f1, Qt::LeftButton, Qt::LeftButton);
    test::sendMouse(&picture, QEvent::MouseButtonRelease, f1, Qt::LeftButton, Qt::NoButton);
    // Two presses: the plain press and the double-click event.
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(released.count(), 2);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled[0][0].toString(), nameOf(112));
}

} // namespace
} // namespace tastoria

namespace tastoria {
namespace {

// Reads one pixel of a key's face from a grab of the whole widget.
QColor faceOf(KeyboardPicture& picture, const QString& name) {
    const QRect r = picture.keyRect(name);
    // Left of centre, below the caption's middle, clear of the caption's strokes and the edge.
    return picture.grab().toImage().pixelColor(r.left() + 3, r.bottom() - 3);
}

// Practice's marks sit apart from the pressed state: a guide shows on an idle key, the pressed
// colour hides it while the key is down and gives it back on release, and a flash shows over
// both until it runs out by itself.
TEST_F(KeyboardPictureTest, GuidesAndFlashesShowApartFromThePressedState) {
    // Default colours, which the picture uses until a skin sets others.
    const GuideColours colours;
    const QString q = nameOf(81);
    const QString w = nameOf(87);
    picture.setGuide(q, KeyGuide::Next);
    picture.setGuide(w, KeyGuide::AfterNext);
    picture.setGuide(QStringLiteral("nothing"), KeyGuide::Next); // ignored
    EXPECT_EQ(picture.guide(q), KeyGuide::Next);
    EXPECT_EQ(faceOf(picture, q), colours.next);
    EXPECT_EQ(faceOf(picture, w), colours.afterNext);

    picture.setLit(q, true);
    // While lit, the pressed colour covers the guide, but the guide stays set underneath.
    EXPECT_EQ(faceOf(picture, q), keyLitColour());
    EXPECT_EQ(picture.guide(q), KeyGuide::Next);
    picture.setLit(q, false);
    EXPECT_EQ(faceOf(picture, q), colours.next);

    picture.setLit(q, true);
    // Both flashes are drawn over everything else, even over q's lit colour.
    picture.flash(q, KeyFlash::Right);
    picture.flash(w, KeyFlash::Wrong);
    EXPECT_EQ(faceOf(picture, q), colours.right);
    EXPECT_EQ(faceOf(picture, w), colours.wrong);
    // Flashes end on their own, so this waits up to five seconds for both to clear.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return picture.flashOf(q) == KeyFlash::None && picture.flashOf(w) == KeyFlash::None;
        },
        5000));
    // After its flash, q shows its lit colour again and w shows its guide.
    EXPECT_EQ(faceOf(picture, q), keyLitColour());
    EXPECT_EQ(faceOf(picture, w), colours.afterNext);

    picture.clearGuides();
    picture.setLit(q, false);
    // With no guide, no flash and not lit, w falls back to the idle colour.
    EXPECT_EQ(faceOf(picture, w), keyIdleColour());
    EXPECT_EQ(picture.guide(w), KeyGuide::None);

    // A skin's colours take effect at once.
    GuideColours skin;
    skin.next = QColor(10, 200, 10);
    // Only next differs from the defaults, and the next guide drawn uses it.
    picture.setGuideColours(skin);
    picture.setGuide(w, KeyGuide::Next);
    EXPECT_EQ(faceOf(picture, w), QColor(10, 200, 10));
}

} // namespace
} // namespace tastoria
