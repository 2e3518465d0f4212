#include "ui/practice/practice_controls.h"

#include "app/app_state.h"
#include "app/practice_expectation.h"
#include "app/practice_history.h"
#include "library/score_checksum.h"
#include "score/player_host.h"
#include "score/score_player.h"
#include "text/gbk.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/practice/practice_history_window.h"
#include "ui/practice/practice_result_view.h"
#include "ui/score/score_box_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QMenu>
#include <algorithm>
#include <cstdlib>

namespace tastoria {
namespace {

constexpr int kDefaultStepMs = 150;

// The text as auto-play plays it: "【" and "】" read as "{" and "}".
std::string withAsciiBraces(std::string_view text) {
    static const std::string open = gbk("【");
    static const std::string close = gbk("】");
    return replaceAll(replaceAll(text, open, "{"), close, "}");
}

} // namespace

PracticeControls::PracticeControls(MainWindow& window, AppState& state, PlayerHost& host,
                                   ScorePlayer& player, ScoreBoxControls& scoreBox,
                                   Notifier& notifier)
    : m_window(window), m_state(state), m_host(host), m_player(player), m_scoreBox(scoreBox),
      m_notifier(notifier), m_panel(&window),
      m_lights(*window.keyboardPicture(), *window.pianoStrip(), state.keyMap, state.keyboard),
      m_listener(state.midi), m_driver(m_clock), m_feed(state.keyMap, m_driver) {
    m_menuItem = new QAction(tr("练习模式"), &window);
    m_menuItem->setObjectName(QStringLiteral("练习模式"));
    m_menuItem->setShortcut(QKeySequence(kPracticeKey));
    m_menuItem->setShortcutContext(Qt::WindowShortcut);
    m_menuItem->setToolTip(tr("跟着亮起的琴键练习本曲（F10）"));
    window.addAction(m_menuItem);
    m_panel.addAction(m_menuItem); // F10 also works while the panel is the active window
    if (QMenu* menu = window.menus().menu(QStringLiteral("曲谱框"))) {
        QAction* autoPlay = window.menus().action(QStringLiteral("曲谱框"),
                                                  QStringLiteral("&P.自动演奏"));
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(autoPlay);
        menu->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr,
                           m_menuItem);
    }
    connect(m_menuItem, &QAction::triggered, this, [this] {
        if (m_running) {
            stop();
        } else if (m_panel.isVisible()) {
            start();
        } else {
            openPanel();
        }
    });

    connect(&m_panel, &PracticePanel::startRequested, this, [this] { start(); });
    connect(&m_panel, &PracticePanel::stopRequested, this, &PracticeControls::stop);
    connect(&m_panel, &PracticePanel::historyRequested, this, &PracticeControls::openHistory);
    connect(&m_panel.results(), &PracticeResultView::loopLineRequested, this,
            &PracticeControls::loopLine);

    connect(&m_listener, &QtPracticeListener::chordsShown, this, &PracticeControls::showChords);
    connect(&m_listener, &QtPracticeListener::stepShown, this,
            [this](std::size_t textStart, std::size_t textEnd) {
                if (m_running && textEnd >= textStart) {
                    m_host.setEditorSelection({textStart, textEnd - textStart});
                }
            });
    connect(&m_listener, &QtPracticeListener::noteJudged, this,
            [this](int pitch, bool right) { m_lights.flash(pitch, right); });
    connect(&m_listener, &QtPracticeListener::speedShown, &m_panel, &PracticePanel::showSpeed);
    connect(&m_listener, &QtPracticeListener::runResult, this,
            [this](const PracticeRunResult& result) {
                m_runs.push_back(result);
                m_panel.results().showResult(result);
            });
    connect(&m_listener, &QtPracticeListener::ended, this, &PracticeControls::finish);
}

PracticeControls::~PracticeControls() {
    m_state.keyboard.setPracticeObserver(nullptr);
    m_driver.stop();
}

void PracticeControls::openPanel() {
    m_scoreBox.showScoreBox();
    m_panel.setScoreName(m_window.windowTitle());
    if (!m_panel.isVisible()) {
        const QRect frame = m_window.frameGeometry();
        m_panel.move(frame.right() + 8, frame.top());
    }
    m_panel.setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel.show();
    m_panel.raise();
}

// The key map in force as the text of a definition file, so the expected pitches are those the
// keys sound now.
std::string PracticeControls::keyMapText() const {
    std::string text = "[jid]\r\n";
    for (const KeyMapEntry& entry : m_state.keyMap.entries()) {
        if (entry.note) {
            text += std::to_string(entry.vk) + "=" + std::to_string(*entry.note) + "\r\n";
        }
    }
    return text;
}

bool PracticeControls::start() {
    if (m_running) {
        stop();
    }
    if (m_player.isPlaying()) {
        m_player.togglePlay();
    }
    // As auto-play does, the box takes the text with its brackets rewritten, so the steps the
    // practice marks are at their places; the selection keeps its place in the rewritten text.
    const std::string original = m_host.editorText();
    EditorSelection selection = m_host.editorSelection();
    selection.start = std::min(selection.start, original.size());
    selection.length = std::min(selection.length, original.size() - selection.start);
    const std::string text = withAsciiBraces(original);
    if (text != original) {
        selection = {withAsciiBraces(original.substr(0, selection.start)).size(),
                     withAsciiBraces(original.substr(selection.start, selection.length)).size()};
        m_host.setEditorText(text);
        m_host.setEditorSelection(selection);
    }
    TraceSettings trace;
    const int step = std::atoi(m_host.speedText().c_str());
    trace.stepMs = step > 0 ? step : kDefaultStepMs;
    trace.keyMapText = keyMapText();
    const PerformanceState performance = m_state.keyboard.performanceState();
    trace.transpositionPosition = performance.transpositionPosition;
    trace.instrument = performance.instrument;
    std::string error;
    std::optional<PracticeScore> score =
        practiceScore(text, trace, {selection.start, selection.length}, error);
    if (!score || score->empty()) {
        m_notifier.show(toGbk(score ? tr("曲谱框里没有可练习的音符。") : fromGbk(error)), 1);
        return false;
    }
    const PracticeSettings settings = m_panel.settings();
    m_checksum = ScoreChecksum::compute(text);
    m_startedUnixMs = QDateTime::currentMSecsSinceEpoch();
    m_passageStart = selection.length > 0 ? selection.start : 0;
    m_passageLength = selection.length;
    m_mode = settings.mode;
    m_runs.clear();
    m_chords = score->chords;
    m_panel.results().clear();
    auto session = std::make_unique<PracticeSession>(std::move(*score), settings, m_listener);
    m_state.keyboard.setPracticeObserver(&m_feed);
    if (!m_driver.start(std::move(session))) {
        m_state.keyboard.setPracticeObserver(nullptr);
        return false;
    }
    m_running = true;
    m_panel.setRunning(true);
    // The keys play only into the main window: it takes the keyboard back from the panel.
    m_window.activateWindow();
    m_panel.showSpeed(settings.mode == PracticeMode::Rhythm
                          ? (settings.ladder.on ? settings.ladder.startPercent
                                                : settings.speedPercent)
                          : 0);
    return true;
}

namespace {

std::vector<ExpectedNote> notesOf(const std::vector<int>& pitches) {
    std::vector<ExpectedNote> notes;
    for (int pitch : pitches) {
        notes.push_back({pitch, 0.0, 0, 0});
    }
    return notes;
}

} // namespace

// The chord's notes name the keys the score strikes; the chord after it is the next in the score
// when its pitches are those the practice gave.
void PracticeControls::showChords(qint64 chord, const std::vector<int>& next,
                                  const std::vector<int>& afterNext) {
    if (!m_running) {
        return;
    }
    const auto index = static_cast<std::size_t>(chord);
    if (chord < 0 || index >= m_chords.size()) {
        m_lights.showChords(notesOf(next), notesOf(afterNext));
        return;
    }
    std::vector<ExpectedNote> after = notesOf(afterNext);
    if (index + 1 < m_chords.size()) {
        std::vector<int> pitches;
        for (const ExpectedNote& note : m_chords[index + 1].notes) {
            pitches.push_back(note.pitch);
        }
        if (pitches == afterNext) {
            after = m_chords[index + 1].notes;
        }
    }
    // As auto-play applies the score's transposition and octave words, the controls follow them,
    // so the keys the score names sound the notes to play.
    const std::vector<ExpectedNote>& notes = m_chords[index].notes;
    if (!notes.empty() && notes.front().virtualKey != 0 &&
        notes.front().transposition != m_state.keyboard.performanceState().transposition) {
        m_state.keyboard.setTotalTransposition(notes.front().transposition);
    }
    m_lights.showChords(notes, after);
}

void PracticeControls::stop() {
    if (!m_running) {
        return;
    }
    m_driver.stop();
    // What the practice told before it stopped (the result of the run under way, its end) is
    // delivered now, so the session is kept whole even when the program is closing.
    QCoreApplication::sendPostedEvents(&m_listener, QEvent::MetaCall);
    finish();
}

// Once per practice, whichever comes first: the session's own end or a stop.
void PracticeControls::finish() {
    if (!m_running) {
        return;
    }
    m_running = false;
    m_driver.stop();
    m_state.keyboard.setPracticeObserver(nullptr);
    m_lights.clear();
    m_panel.setRunning(false);
    // The box's selection marked the steps; the passage practised is selected again, so the next
    // start practises it again.
    m_host.setEditorSelection({m_passageStart, m_passageLength});
    if (!m_runs.empty()) {
        PracticeHistory history(PracticeHistory::defaultPath());
        std::string error;
        const PracticeSessionRecord record = PracticeHistory::summarise(
            m_startedUnixMs, m_mode, m_passageStart, m_passageLength, m_runs);
        if (!history.record(m_checksum, record, m_runs, error)) {
            m_notifier.show(toGbk(tr("练习记录未能保存：%1").arg(fromGbk(error))), 1);
        }
    }
    emit sessionKept();
}

void PracticeControls::loopLine(std::size_t textStart, std::size_t textEnd) {
    m_host.setEditorSelection({textStart, textEnd - textStart});
    m_panel.setLoop(true);
    start();
}

void PracticeControls::openHistory() {
    const std::string checksum = ScoreChecksum::compute(m_host.editorText());
    PracticeHistoryWindow window(m_window.windowTitle(), &m_window);
    PracticeHistory history(PracticeHistory::defaultPath());
    std::string error;
    const auto sessions = history.sessions(checksum, error);
    window.showSessions(sessions.value_or(std::vector<PracticeSessionRecord>{}),
                        sessions ? QString() : fromGbk(error));
    emit historyOpened(&window);
    window.exec();
}

} // namespace tastoria
