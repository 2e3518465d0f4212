/*
 * Checks that score-file fields survive buildScoreFile and readScoreFile, that scoreFilePlayback
 * turns the contents into shown text and playback settings, and that traceScore plays them.
 * fieldsFor fills every field, readBack round-trips them through file bytes, traced runs the
 * trace, and noteOns keeps only the sounding notes. The last test covers noteEventsJson.
 */
#include "app/note_events_json.h"
#include "app/score_file_playback.h"
#include "keyboard/default_key_map.h"
#include "keyboard/key_map.h"
#include "score/note_code_form.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

struct NoteOn {
    double ms;
    int note;
    bool operator==(const NoteOn&) const = default;
};

// A note-on has 0x90 in the low byte's upper nibble and a nonzero third byte, the velocity. The
// note is the second byte, so 0x7F4090 yields 64.
std::vector<NoteOn> noteOns(const ScoreTrace& trace) {
    std::vector<NoteOn> notes;
    for (const TimedMessage& message : trace.messages) {
        if ((message.packed & 0xF0) == 0x90 && ((message.packed >> 16) & 0xFF) != 0) {
            notes.push_back({message.ms, static_cast<int>((message.packed >> 8) & 0xFF)});
        }
    }
    return notes;
}

ScoreFileContents readBack(const ScoreFileFields& fields) {
    BuiltScoreFile built = buildScoreFile(fields, "");
    ScoreFileReading reading = readScoreFile(built.bytes);
    EXPECT_TRUE(reading.contents.has_value());
    return *reading.contents;
}

ScoreFileFields fieldsFor(std::string text) {
    const std::atomic<bool> quitting{false};
    ScoreFileFields fields;
    fields.author = "a";
    // The note codes come from the text under the built-in map, so code form and text agree until
    // a test changes one.
    fields.encodedScore = NoteCodeForm(KeyMap::builtInEntries(), quitting).encodeScore(text);
    fields.text = std::move(text);
    fields.speed = "150";
    fields.transposition = "4";
    fields.instrument = "0";
    fields.keyMap = std::string(kDefaultMapText);
    return fields;
}

std::optional<ScoreTrace> traced(const ScoreFilePlayback& playback) {
    std::string error;
    std::optional<ScoreTrace> trace = traceScore(playback.text, playback.settings, error);
    EXPECT_TRUE(trace.has_value()) << error;
    return trace;
}

// Q is note 64 and W note 74 in the built-in map.
TEST(ScoreFilePlayback, PlaysWithTheFilesStepTranspositionInstrumentAndKeyMap) {
    ScoreFileFields fields = fieldsFor("q w");
    fields.speed = "200";
    fields.transposition = "6"; // two semitones up
    fields.instrument = "5";
    fields.keyMap = "[jid]\r\n81=70\r\n"; // Q plays 70
    ScoreFilePlayback playback = scoreFilePlayback(readBack(fields));
    EXPECT_EQ(playback.text, "Q W") << "the note codes decode to the keys' names";

    std::optional<ScoreTrace> trace = traced(playback);
    ASSERT_TRUE(trace);
    auto programChange =
        std::find_if(trace->messages.begin(), trace->messages.end(),
                     [](const TimedMessage& m) { return (m.packed & 0xF0) == 0xC0; });
    auto firstNote = std::find_if(trace->messages.begin(), trace->messages.end(),
                                  [](const TimedMessage& m) { return (m.packed & 0xF0) == 0x90; });
    ASSERT_NE(programChange, trace->messages.end());
    EXPECT_EQ(programChange->packed, 0x05C0u);
    EXPECT_LT(programChange, firstNote) << "the instrument is chosen before the first note";
    // Q plays 70 under the file's key map and W keeps 74. Position 6 adds 2, giving 72 and 76, and
    // with a 200 ms step the blank delays W to 400 ms.
    EXPECT_EQ(noteOns(*trace), (std::vector<NoteOn>{{0, 72}, {400, 76}}));
}

TEST(ScoreFilePlayback, FillsTheDefaultsOfAnOlderFileAndAnUnknownInstrument) {
    ScoreFileFields fields = fieldsFor("qw");
    fields.instrument = "300";
    ScoreFileContents older = readBack(fields);
    // Dropping the later fields makes the contents look like an older file, so scoreFilePlayback
    // must supply every missing setting itself.
    older.fields.resize(3); // author and text only: speed 150, no transposition, no key map
    ScoreFilePlayback playback = scoreFilePlayback(older);
    EXPECT_EQ(playback.settings.stepMs, 150);
    EXPECT_EQ(playback.settings.transpositionPosition, 4);
    EXPECT_EQ(playback.settings.instrument, 0);
    EXPECT_TRUE(playback.settings.keyMapText.empty());

    // Read back in full, instrument "300" lies outside the list and falls to 0.
    ScoreFilePlayback unknown = scoreFilePlayback(readBack(fields));
    EXPECT_EQ(unknown.settings.instrument, 0) << "beyond the list the first instrument plays";
    std::optional<ScoreTrace> trace = traced(playback);
    ASSERT_TRUE(trace);
    // Position 4 leaves 64 and 74 unshifted. With no blank in "qw" they play one 150 ms step
    // apart.
    EXPECT_EQ(noteOns(*trace), (std::vector<NoteOn>{{0, 64}, {150, 74}}));
}

TEST(ScoreFilePlayback, ShowsTheNoteCodeFormDecodedUnderTheBuiltInMap) {
    ScoreFileFields fields = fieldsFor("qw");
    fields.text = "zz"; // a stored text that disagrees with its note codes
    // The shown text is rebuilt from the note codes as key names, ignoring the stored text.
    EXPECT_EQ(scoreFilePlayback(readBack(fields)).text, "QW");
}

TEST(NoteEventsJson, SplitsEachMessageLowByteFirstAndKeepsFractions) {
    ScoreTrace trace;
    trace.messages = {{0, 0x05C0}, {12.5, 0x7F4090}, {150, 0x004080}};
    trace.endMs = 10150.25;
    EXPECT_EQ(noteEventsJson(trace),
              "{\"endMs\":10150.25,\"events\":[[0,192,5,0],[12.5,144,64,127],[150,128,64,0]]}");
    EXPECT_EQ(noteEventsJson(ScoreTrace{}), "{\"endMs\":0,\"events\":[]}");
}

} // namespace
} // namespace tastoria
