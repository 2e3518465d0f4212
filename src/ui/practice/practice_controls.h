#pragma once

#include "score/practice_driver.h"
#include "score/real_clock.h"
#include "ui/practice/practice_lights.h"
#include "ui/practice/practice_panel.h"
#include "app/practice_strike_feed.h"
#include "ui/practice/qt_practice_listener.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace tastoria {

struct AppState;
class MainWindow;
class Notifier;
class PlayerHost;
class ScoreBoxControls;
class ScorePlayer;

// Practice in the main window: the panel, its entry points and what a practice does to the
// window while it runs.
//
// Entry points: the score box's menu item "练习模式" and its key F10 (a key that plays no note and
// works no control); LibraryControls and FavouritesControls call openPanel() after loading a
// row's score ("练习本曲"). Starting practises the score box's text, or its selection when there
// is one, as auto-play would play it now (speed box, key map, transposition); a running auto-play
// stops first. While a practice runs, the keys to play light (PracticeLights), the score box
// marks the step being practised, every note struck by hand is graded, and the panel shows each
// run's result. When it ends, the session is kept in the practice history. GUI thread.
class PracticeControls : public QObject {
    Q_OBJECT

public:
    PracticeControls(MainWindow& window, AppState& state, PlayerHost& host, ScorePlayer& player,
                     ScoreBoxControls& scoreBox, Notifier& notifier);
    ~PracticeControls() override;

    // Shows the panel for the score in the box (and the score box itself).
    void openPanel();
    // Starts a practice of the box's text (its selection, when there is one). False, with a
    // notice, when there is nothing to practise.
    bool start();
    // Ends a running practice; its session is kept.
    void stop();
    bool running() const { return m_running; }

    PracticePanel& panel() { return m_panel; }
    QAction& menuItem() { return *m_menuItem; }
    PracticeDriver& driver() { return m_driver; }
    QtPracticeListener& listener() { return m_listener; }

    // The key that opens the panel and starts or stops a practice.
    static constexpr int kPracticeKey = Qt::Key_F10;

signals:
    // A practice ended and its session was kept (or failed to be; see the notice).
    void sessionKept();
    void historyOpened(QDialog* window);

private:
    void finish();
    void showChords(qint64 chord, const std::vector<int>& next, const std::vector<int>& afterNext);
    void openHistory();
    void loopLine(std::size_t textStart, std::size_t textEnd);
    std::string keyMapText() const;

    MainWindow& m_window;
    AppState& m_state;
    PlayerHost& m_host;
    ScorePlayer& m_player;
    ScoreBoxControls& m_scoreBox;
    Notifier& m_notifier;
    PracticePanel m_panel;
    PracticeLights m_lights;
    QtPracticeListener m_listener;
    RealClock m_clock;
    PracticeDriver m_driver;
    PracticeStrikeFeed m_feed;
    QAction* m_menuItem = nullptr;

    bool m_running = false;
    std::string m_checksum;
    std::int64_t m_startedUnixMs = 0;
    std::size_t m_passageStart = 0;
    std::size_t m_passageLength = 0;
    PracticeMode m_mode = PracticeMode::Wait;
    std::vector<PracticeRunResult> m_runs;
    std::vector<ExpectedChord> m_chords; // of the practice under way, for the keys to light
};

} // namespace tastoria
