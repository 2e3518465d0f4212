// tastoria-cli import: a MIDI file rendered from a score comes back as a score that plays the same
// notes at the same times.
#include "cli/cli_run.h"
#include "sound/midi_file_reader.h"
#include "support/midi_file_builder.h"
#include "text/gbk.h"

#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace tastoria {
namespace {

using test::CliResult;
using test::readFile;
using test::runCli;
using test::TempDir;
using testing::HasSubstr;

// The distinct note-ons (time, pitch) that trace prints for a score.
std::set<std::pair<long long, int>> noteOns(const CliResult& trace) {
    std::vector<std::pair<long long, int>> notes = test::traceNoteOns(trace);
    return {notes.begin(), notes.end()};
}

TEST(ImportCommand, RenderedScoresComeBackNoteForNote) {
    std::filesystem::path sourceTree =
        std::filesystem::path(TASTORIA_TEST_DATA).parent_path().parent_path();
    const std::string scores[] = {
        readFile((sourceTree / "resources/demo/ode_to_joy.txt").string()),
        "qwe(rt)y-u\r\ni0;,./[]=_`'\\",  // letters, punctuation, a chord, a rest, a line break
        "{qwe}r(ty){u(io)p}a",           // runs, a chord inside a run
        gbk("①②Tab Caps 回空删(Tab q)"), // keys named by words
        gbk("调D*qwe调A#*rt调C*y"),      // transposition words
        gbk("八加qw八减er八ty八z(八减a八加l)"), // octave words, also inside a chord
        gbk(" 3乐qw 25乐er左ty右u"),            // instrument words, pedals
        "qqq(qq)q-q",                           // repeated notes
    };
    for (const std::string& score : scores) {
        SCOPED_TRACE(gbkToUtf8(score));
        TempDir temp;
        test::writeFile(temp.file("score.txt"), score);
        ASSERT_EQ(runCli("render " + temp.file("score.txt") + " -o " + temp.file("x.mid")).exitCode,
                  0);
        CliResult imported =
            runCli("import " + temp.file("x.mid") + " -o " + temp.file("imported.txt"));
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        int step = 0;
        ASSERT_NE(imported.err.find("step "), std::string::npos) << imported.err;
        std::sscanf(imported.err.c_str() + imported.err.find("step "), "step %d", &step);
        EXPECT_THAT(imported.err, HasSubstr(" 0 moved by an octave, 0 left out"));

        auto original = noteOns(runCli("trace " + temp.file("score.txt")));
        auto again = noteOns(
            runCli("trace --step " + std::to_string(step) + " " + temp.file("imported.txt")));
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(again, original) << gbkToUtf8(readFile(temp.file("imported.txt")));
    }
}

TEST(ImportCommand, ChosenTracksStepAndTranspositionAndWhatIsRefused) {
    TempDir temp;
    test::MidiTrackBuilder melody;
    melody.name("Tune").noteOn(0, 60).noteOn(48, 62).noteOn(48, 64).noteOn(0, 36, 9).end();
    const std::string file = temp.file("tune.mid");
    test::writeFile(file, test::midiFile(0, 96, {melody.bytes()}));
    struct Case {
        std::string arguments;
        int exitCode;
        std::string out; // standard output, or a text standard error must hold
        std::string err;
    } cases[] = {
        {"import " + file, 0, "OPQ\r\n",
         "[ ] track 2: Tune, channel 10, drums, 1 notes from 36 to 36"},
        {"import " + file + " --tracks 1,2 --step 125", 0, "O-P-(QA)\r\n", "step 125 ms"},
        {"import " + file + " --transpose 2", 0, "(调D*6)OP\r\n", "transposition 2"},
        {"import " + file + " --tracks 3", 1, "", "gives no score: the file has no track 3"},
        {"import " + file + " --tracks x", 2, "", "--tracks takes track numbers"},
        {"import " + file + " --transpose 9", 2, "", "--transpose must be auto or"},
        {"import " + file + " --key-map " + temp.file("none.vmi"), 1, "",
         "cannot read the key-map"},
        {"import " + temp.file("missing.mid"), 1, "", "cannot read " + temp.file("missing.mid")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(gbkToUtf8(utf8ToGbk(result.out)), c.out);
        EXPECT_THAT(result.err, HasSubstr(c.err));
    }

    struct Refused {
        std::string bytes;
        std::string reason;
    } refused[] = {
        {test::midiFile(0, 0xE728, {melody.bytes()}), "counts time in SMPTE frames"},
        {test::midiFile(0, 96, {melody.bytes()}).substr(0, 30), "the file ends inside track 1"},
        {"qwe", "not a standard MIDI file"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.reason);
        test::writeFile(temp.file("bad.mid"), r.bytes);
        CliResult result = runCli("import " + temp.file("bad.mid") + " -o " + temp.file("bad.txt"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, HasSubstr(r.reason));
        EXPECT_FALSE(std::filesystem::exists(temp.file("bad.txt"))) << "no score claims success";
    }

    // A readable tune made larger than a MIDI file may be (what follows its last chunk is
    // ignored by the reader, so only the size refuses it).
    test::writeFile(temp.file("large.mid"), test::midiFile(0, 96, {melody.bytes()}));
    std::filesystem::resize_file(temp.file("large.mid"), kLargestMidiFileBytes);
    EXPECT_EQ(runCli("import " + temp.file("large.mid")).exitCode, 0);
    std::filesystem::resize_file(temp.file("large.mid"), kLargestMidiFileBytes + 1);
    CliResult large = runCli("import " + temp.file("large.mid") + " -o " + temp.file("large.txt"));
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_THAT(large.err, HasSubstr("cannot be imported: it is larger than 16 MB"));
    EXPECT_FALSE(std::filesystem::exists(temp.file("large.txt")));
}

} // namespace
} // namespace tastoria
