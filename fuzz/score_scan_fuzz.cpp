// Score text comes from files and servers: play any bytes on virtual time, with the player's
// scan and with the note-code form's plain scan, and check the scan's own promises.

#include "base/notifier.h"
#include "score/live_performance.h"
#include "score/notation_scan.h"
#include "score/player_host.h"
#include "score/score_player.h"
#include "score/virtual_clock.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tastoria;

// Sounds nothing and only enforces ranges. It aborts on a key outside 1..255 or a transposition
// outside 1..12, and it accepts instrument indices 0..127.
class NullPerformance : public LivePerformance {
public:
    void soundKey(int key) override {
        if (key <= 0 || key > 255) {
            std::abort();
        }
    }
    void releaseHeldNotes() override {}
    void setNotesSinceRelease() override {}
    void armReleaseIfPending() override {}
    void toggleOctaveUp() override {}
    void toggleOctaveDown() override {}
    void toggleLeftPedal() override {}
    void toggleRightPedal() override {}
    void transposeTo(int position) override {
        if (position < 1 || position > 12) {
            std::abort();
        }
    }
    bool selectInstrument(int index) override { return index >= 0 && index < 128; }
    void clearKeyHighlights() override {}
    bool liveDisplay() const override { return false; }
    void setLiveDisplay(bool) override {}
};

// Editor holding the fuzzed text, with the selection fixed when it is built. setEditorSelection
// keeps nothing and only aborts when the start lies past the current text's end. The speed is
// always "150".
class FuzzHost : public PlayerHost {
public:
    FuzzHost(std::string text, EditorSelection selection)
        : m_text(std::move(text)), m_selection(selection) {}
    std::string editorText() const override { return m_text; }
    // Storing the player's edits makes later editorText calls, and the bound in
    // setEditorSelection, follow the text as the player changed it.
    void setEditorText(std::string text) override { m_text = std::move(text); }
    EditorSelection editorSelection() const override { return m_selection; }
    void setEditorSelection(EditorSelection selection) override {
        if (selection.start > m_text.size()) {
            std::abort();
        }
    }
    void setEditorReadOnly(bool) override {}
    std::string speedText() const override { return "150"; }
    void setPlayCaption(std::string_view) override {}
    void setQuickSwitchCaption(std::string_view) override {}

private:
    std::string m_text;
    EditorSelection m_selection;
};

class NullNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

// Records nothing; recognises every window that starts with a digit and moves by its value.
class DigitMoves : public WindowActions {
public:
    // A leading digit gives moves 0..9, so "7ab" gives 7. Because "0" gives a move of zero, the
    // scan itself must still advance. An empty window would mean the scan offered nothing, so it
    // aborts.
    std::optional<std::size_t> interpret(std::string_view window) override {
        if (window.empty()) {
            std::abort();
        }
        if (window[0] >= '0' && window[0] <= '9') {
            return static_cast<std::size_t>(window[0] - '0');
        }
        return std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    NotationScan scan(text, ScanOptions::forNoteCodeDecoder());
    DigitMoves moves;
    std::size_t steps = 0;
    while (!scan.atEnd()) {
        std::size_t before = scan.position();
        scan.step(moves);
        // Each step must move forward and may end at most one byte past the text's end.
        if (scan.position() <= before || scan.position() > text.size() + 1) {
            std::abort();
        }
        ++steps;
    }
    // The number of steps may not exceed the byte count, so an empty text takes no step at all.
    if (steps > text.size()) {
        std::abort();
    }

    // The start is data[0] modulo size+1, so it stays within 0..size. For example, size 10 and
    // byte 23 give 23 % 11 = 1. The length is data[1] as it stands, so it can run past the text.
    std::size_t start = size > 0 ? data[0] % (size + 1) : 0;
    std::size_t length = size > 1 ? data[1] : 0;
    VirtualClock clock;
    FuzzHost host(text, {start, length});
    NullPerformance performance;
    NullNotifier notifier;
    // The player runs on virtual time, so the fuzzer never waits on a real clock.
    ScorePlayer player(host, performance, notifier, clock);
    player.playScore({});
    return 0;
}
