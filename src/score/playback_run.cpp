#include "score/playback_run.h"

#include "score/player_texts.h"
#include "text/gbk.h"
#include "text/numbers.h"

#include <algorithm>

namespace tastoria {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto kRunPause = milliseconds(25);
constexpr auto kTail = milliseconds(10'000);

// When the clock has run this far past the deadline (the machine slept, a debugger stopped the
// program), timing starts afresh instead of playing the missed steps all at once.
constexpr auto kResynchroniseAfter = milliseconds(1'000);

std::string withAsciiBraces(std::string_view text) {
    static const std::string open = gbk("【");
    static const std::string close = gbk("】");
    return replaceAll(replaceAll(text, open, "{"), close, "}");
}

bool lineBreakAt(std::string_view text, std::size_t position) {
    std::size_t index = position - 1;
    return index + 1 < text.size() && text[index] == '\r' && text[index + 1] == '\n';
}

} // namespace

PlaybackRun::PlaybackRun(PlaybackServices services, std::stop_token stop, TailCaptions tail)
    : m_services(services), m_stop(std::move(stop)), m_tail(tail), m_actions(services.performance),
      m_deadline(services.clock.now()) {}

void PlaybackRun::play() {
    announceLiveDisplay();
    m_services.host.setEditorReadOnly(true);
    m_services.captions.showQuickSwitchPlaying();

    std::string original = m_services.host.editorText();
    EditorSelection chosen = m_services.host.editorSelection();
    chosen.start = std::min(chosen.start, original.size());
    chosen.length = std::min(chosen.length, original.size() - chosen.start);

    std::string text = withAsciiBraces(original);
    if (text != original) {
        m_services.host.setEditorText(text);
    }

    bool completed = true;
    if (!text.empty() && chosen.length == 0) {
        completed = playSteps(text, 0);
    } else if (!text.empty()) {
        // The selection is played with its brackets replaced too, and is shown at its place in
        // the rewritten text, which is shorter by one byte for every bracket replaced.
        std::size_t start = withAsciiBraces(original.substr(0, chosen.start)).size();
        std::string selected = withAsciiBraces(original.substr(chosen.start, chosen.length));
        completed = playSteps(selected, start);
    }
    if (completed) {
        finish();
    }
}

bool PlaybackRun::playSteps(std::string_view played, std::size_t selectionStart) {
    NotationScan scan(played, ScanOptions::forPlayer());
    while (!scan.atEnd()) {
        m_services.performance.armReleaseIfPending();
        clearKeyHighlights();
        std::optional<char> stepByte = scan.step(m_actions);
        if (stepByte == '(' && !playChord(scan)) {
            return false;
        }
        showProgress(scan, selectionStart);
        if (stepByte == '{' && !playRun(scan, selectionStart)) {
            return false;
        }
        if (!lineBreakAt(played, scan.position()) && !pause(milliseconds(stepTime()))) {
            return false;
        }
        if (m_stop.stop_requested()) {
            return false;
        }
        if (stepTime() < kLiveDisplayMinimumStepMs && m_services.performance.liveDisplay()) {
            m_services.performance.setLiveDisplay(false);
        }
    }
    return true;
}

// The notes up to a closing ")" or a further "(" sound together, without pause.
bool PlaybackRun::playChord(NotationScan& scan) {
    while (!scan.atEnd()) {
        std::optional<char> stepByte = scan.step(m_actions);
        if (m_stop.stop_requested()) {
            return false;
        }
        if (stepByte == ')' || stepByte == '(') {
            break;
        }
    }
    return true;
}

// Every step up to and including the closing "}" is followed by the short run pause.
bool PlaybackRun::playRun(NotationScan& scan, std::size_t selectionStart) {
    while (!scan.atEnd()) {
        std::optional<char> stepByte = scan.step(m_actions);
        if (stepByte == '(' && !playChord(scan)) {
            return false;
        }
        showProgress(scan, selectionStart);
        if (!pause(kRunPause)) {
            return false;
        }
        clearKeyHighlights();
        if (stepByte == '}') {
            break;
        }
        if (m_stop.stop_requested()) {
            return false;
        }
    }
    return true;
}

bool PlaybackRun::pause(microseconds span) {
    if (span.count() <= 0) {
        return !m_stop.stop_requested();
    }
    WaitClock::TimePoint now = m_services.clock.now();
    if (now - m_deadline > kResynchroniseAfter) {
        m_deadline = now;
    }
    m_deadline = deadlineAfter(m_deadline, span);
    return m_services.clock.waitUntil(m_deadline, m_stop);
}

void PlaybackRun::announceLiveDisplay() {
    int step = stepTime();
    bool live = m_services.performance.liveDisplay();
    if (step < kLiveDisplayMinimumStepMs && live) {
        m_services.performance.setLiveDisplay(false);
        m_services.notifier.show(player_text::slowSpeedNotice(), player_text::kNoticeIcon);
    } else if (step >= kLiveDisplayMinimumStepMs && !live) {
        m_services.notifier.show(player_text::liveDisplayOffNotice(), player_text::kNoticeIcon);
    }
}

void PlaybackRun::finish() {
    clearKeyHighlights();
    if (m_tail == TailCaptions::Stopped) {
        m_services.captions.showStopped();
    }
    if (!pause(kTail)) {
        return;
    }
    m_services.performance.releaseHeldNotes();
    if (m_tail == TailCaptions::Stopped) {
        m_services.captions.showQuickSwitchStopped();
    }
}

int PlaybackRun::stepTime() const {
    return atoiText(m_services.host.speedText());
}

void PlaybackRun::clearKeyHighlights() {
    if (m_services.performance.liveDisplay()) {
        m_services.performance.clearKeyHighlights();
    }
}

// The selection covers what has been played and the next byte: its length is the 1-based
// position of the next unread byte.
void PlaybackRun::showProgress(const NotationScan& scan, std::size_t selectionStart) {
    m_services.host.setEditorSelection({selectionStart, scan.position()});
}

} // namespace tastoria
