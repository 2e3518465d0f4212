#include "keyboard/piano_strip.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(PianoStrip, Lists54WhiteKeysThen38BlackKeysFromA0ToE8) {
    const auto& keys = PianoStrip::keys();
    ASSERT_EQ(keys.size(), 92u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool white = i < PianoStrip::kWhiteKeyCount;
        EXPECT_EQ(keys[i].black, !white) << i;
        if (i > 0 && i != PianoStrip::kWhiteKeyCount) {
            EXPECT_GT(keys[i].note, keys[i - 1].note) << i;
        }
        if (white) {
            int number = static_cast<int>(i) + 1;
            EXPECT_EQ(keys[i].rect.left, -12 + 11 * number) << i;
            EXPECT_EQ(keys[i].rect.width, 12);
            EXPECT_EQ(keys[i].rect.height, 70);
        } else {
            EXPECT_EQ(keys[i].rect.width, 10);
            EXPECT_EQ(keys[i].rect.height, 40);
            // Each black key straddles the border of the white keys a semitone either side.
            KeyRect below = PianoStrip::keyOf(keys[i].note - 1)->rect;
            KeyRect above = PianoStrip::keyOf(keys[i].note + 1)->rect;
            EXPECT_LT(keys[i].rect.left, below.left + below.width) << keys[i].note;
            EXPECT_GT(keys[i].rect.left + keys[i].rect.width, above.left) << keys[i].note;
        }
    }
    EXPECT_EQ(keys.front().note, 21);
    EXPECT_EQ(keys[PianoStrip::kWhiteKeyCount - 1].note, 112);
    EXPECT_EQ(keys[PianoStrip::kWhiteKeyCount].note, 22);
    EXPECT_EQ(keys[PianoStrip::kWhiteKeyCount].rect.left, 6);
    EXPECT_EQ(keys.back().note, 111);
    EXPECT_EQ(keys.back().rect.left, 578);
    EXPECT_FALSE(PianoStrip::keyOf(20));
    EXPECT_FALSE(PianoStrip::keyOf(113));
}

TEST(PianoStrip, HitTestPrefersBlackKeysAndStaysInsideTheCanvas) {
    struct Case {
        int x;
        int y;
        std::optional<int> note;
    } cases[] = {
        {7, 5, 22},   // A#0 over A0 and B0
        {7, 50, 21},  // below the black key: A0
        {10, 50, 21}, // the one-pixel overlap of A0 and B0: the left key
        {11, 50, 23},
        {257, 60, 60}, // C4
        {257, 38, 60},
        {261, 38, 61}, // C#4 (left 259)
        {261, 39, 60}, // just below it
        {0, 0, 21},
        {593, 0, 112},
        {-1, 10, std::nullopt},
        {594, 10, std::nullopt},
        {100, -1, std::nullopt},
        {100, 69, std::nullopt}, // keys end one pixel above the canvas's bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PianoStrip::noteAt(c.x, c.y), c.note) << c.x << "," << c.y;
    }
}

} // namespace
} // namespace tastoria
