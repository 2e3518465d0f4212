#pragma once

#include "app/single_instance.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

struct AppState;
class MainWindow;

// The running instance's side of the single-instance hand-off. A later start of the program
// hands over a score path (or only asks for the window) and ends; here the request arrives on
// the serving thread, already acknowledged, and is carried to the GUI thread:
// - a score path becomes the received data of the hand-off row named by the base caption, whose
//   handler openHandedOverScore opens and plays the score, brings the window forward and empties
//   the data;
// - a request without a path brings the window forward.
// Requests that arrive before the first activation has finished wait for it, so a score is never
// played before the sound is set up.
//
// Threads: everything here runs on the GUI thread except the serving thread inside
// SingleInstance, which only posts.
class InstanceHandoff : public QObject {
    Q_OBJECT

public:
    // Opens, plays and shows a score file: stops a running auto-play, loads the file, starts
    // auto-play and uncovers the score box.
    using ScoreOpener = std::function<void(const std::string& path)>;

    InstanceHandoff(AppState& state, MainWindow& window, ScoreOpener openScore);
    ~InstanceHandoff() override;

    // Registers the hand-off row, named by state.baseCaption, and serves the requests of later
    // starts from now on. instance has won tryBecomeFirst; none serves nothing (the row is
    // registered all the same). False when the row or the socket could not be set up: the
    // program then runs alone.
    bool start(std::unique_ptr<SingleInstance> instance);

    // The first activation has finished: requests are acted upon from now on.
    void setReady();

    // Shutdown: no request is taken any more. Joins the serving thread; any thread.
    void stop();

    // Acts on a request now (GUI thread).
    void handle(const SingleInstance::Request& request);

private:
    void openHandedOverScore();

    AppState& m_state;
    MainWindow& m_window;
    ScoreOpener m_openScore;
    std::unique_ptr<SingleInstance> m_instance;
    bool m_ready = false;
    std::vector<SingleInstance::Request> m_pending;
};

} // namespace tastoria
