/*
 * Tests how a melody is placed on the keys of a key map. It checks the transposition chosen, the
 * tokens written for each step, and the counts of notes placed, moved by octaves and left out.
 * Helpers build a map from key and note pairs and a melody of one-note steps. Another helper
 * renders a placement as UTF-8 text, with a bar before each step's tokens.
 */
#include "score/key_placement.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Each entry's first field is its index in the list and its last field is left empty.
std::vector<KeyMapEntry> mapOf(std::initializer_list<std::pair<int, int>> keys) {
    std::vector<KeyMapEntry> entries;
    for (auto [vk, note] : keys) {
        entries.push_back({entries.size(), vk, note, ""});
    }
    return entries;
}

// Each step's first field is its index in the melody, and the step holds a single pitch.
std::vector<PitchStep> melody(std::initializer_list<int> pitches) {
    std::vector<PitchStep> steps;
    for (int pitch : pitches) {
        steps.push_back({static_cast<std::int64_t>(steps.size()), {pitch}});
    }
    return steps;
}

std::string text(const KeyPlacement& placement) {
    std::string out;
    for (const ScoreStep& step : placement.steps) {
        out += "|";
        for (const std::string& token : step.tokens) {
            out += gbkToUtf8(token);
        }
    }
    return out;
}

// On the white-key map, D major transposed by 2 plays 60 to 72, all on Q to I, so eight notes are
// placed. Held at 0, 62 is W and 67 is T, while 66 and 73 have no key in any octave and are left
// out. 74 is written as 八加 then W, that is 62 up an octave, giving counts {6, 0, 2}.
TEST(KeyPlacementTest, ChoosesTheTranspositionThatPutsTheMostNotesOnKeys) {
    // Only the white keys of one octave, on Q W E R T Y U I: C major and nothing else.
    const KeyFinder white(
        mapOf({{81, 60}, {87, 62}, {69, 64}, {82, 65}, {84, 67}, {89, 69}, {85, 71}, {73, 72}}));
    const auto dMajor = melody({62, 64, 66, 67, 69, 71, 73, 74});
    struct Case {
        std::string name;
        const KeyFinder& keys;
        std::vector<PitchStep> steps;
        std::optional<int> given;
        int transposition;
        std::string text;
        PlacementCounts counts;
    } cases[] = {
        {"D major fits the white keys only a tone up",
         white,
         dMajor,
         std::nullopt,
         2,
         "|调D*Q|W|E|R|T|Y|U|I",
         {8, 0, 0}},
        {"untransposed, F# and C# have no key in any octave and D above is an octave up",
         white,
         dMajor,
         0,
         0,
         "|W|E|T|Y|U|八加W",
         {6, 0, 2}},
        {"a melody above the map: a transposition beats an octave word",
         KeyFinder(KeyMap::builtInEntries()),
         melody({92, 94, 96, 97, 99}),
         std::nullopt,
         8,
         "|调G#*Caps |]|回|\\|⑤",
         {5, 0, 0}},
        {"ties go to the smallest transposition",
         KeyFinder(KeyMap::builtInEntries()),
         melody({60, 64}),
         std::nullopt,
         0,
         "|O|Q",
         {2, 0, 0}},
        {"a chord wider than the map changes octave within its step",
         KeyFinder(KeyMap::builtInEntries()),
         {{0, {24, 60, 103}}},
         std::nullopt,
         0,
         "|八减AV八加⑤",
         {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument fixes the transposition. With nullopt, the placement tries the
        // transpositions and keeps the best.
        KeyPlacement placement = placeOnKeys(c.steps, c.keys, c.given);
        EXPECT_EQ(placement.transposition, c.transposition);
        EXPECT_EQ(text(placement), c.text);
        EXPECT_EQ(placement.counts.placed, c.counts.placed);
        EXPECT_EQ(placement.counts.moved, c.counts.moved);
        EXPECT_EQ(placement.counts.leftOut, c.counts.leftOut);
    }
}

// Of the two keys on 60, keyOf gives A rather than F1. A note that no key plays gives an empty
// result.
TEST(KeyPlacementTest, FindsTheKeyWrittenWithoutBrackets) {
    // F1 (written "①") and A both play 60; Enter alone plays 62.
    KeyFinder keys(mapOf({{112, 60}, {65, 60}, {13, 62}}));
    EXPECT_EQ(keys.keyOf(60), 65);
    EXPECT_EQ(keys.keyOf(62), 13);
    EXPECT_FALSE(keys.keyOf(61));
    // keyFor reaches a key by octaves. 86 has no key, but two octaves down it is 62, which is on
    // Enter, so octavesMoved is -2.
    ASSERT_TRUE(keys.keyFor(86, 0));
    EXPECT_EQ(keys.keyFor(86, 0)->key, 13);
    EXPECT_EQ(keys.keyFor(86, 0)->octavesMoved, -2);
    EXPECT_FALSE(keys.keyFor(61, 0)) << "no octave of C# has a key";
}

} // namespace
} // namespace tastoria
