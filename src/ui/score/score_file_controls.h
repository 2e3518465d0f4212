#pragma once

#include "library/score_file.h"
#include "ui/score/qt_score_file_host.h"

#include <QObject>

namespace tastoria {

struct AppState;
class MainWindow;
class Notifier;
class QtPlayerHost;
class ScorePlayer;

// The score-file commands of the main window: open ("&Z.打开曲谱" in "T&.选项", "载入" in the
// score-box menu "曲谱框") and save ("&C.保存曲谱", "保存"), and the ScoreFile they run with its
// window host. GUI thread.
class ScoreFileControls : public QObject {
    Q_OBJECT

public:
    ScoreFileControls(MainWindow& window, AppState& state, QtPlayerHost& playerHost,
                      ScorePlayer& player, Notifier& notifier);

    ScoreFile& scoreFile() { return m_scoreFile; }

    // ScoreFile::load; emits scoreLoaded() when the score has loaded.
    bool load(const std::string& path, bool stopAutoPlay);
    // ScoreFile::reload; emits scoreLoaded() when the score has loaded.
    std::optional<std::string> reload(const std::string& path);

signals:
    // A score file has been loaded and the window caption names it.
    void scoreLoaded();

private:
    QtScoreFileHost m_host;
    ScoreFile m_scoreFile;
};

} // namespace tastoria
