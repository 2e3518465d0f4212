#pragma once

#include "net/update_check.h"
#include "net/update_download.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;

namespace tastoria {

struct AppState;
class MainWindow;
class Notifier;

// The update check in the main window: the tab "软件升级" (index 3 of "选择夹1") with its status
// caption "标签19", progress caption "标签20" and progress bar "进度条2", the command
// "&F.检测更新" of "V&.功能", the animation timer "时钟1" and the exit timer "升级".
//
// A check starts at the window's creation, with the command (disabled while a check runs) and
// with a click on the tab while "标签20" is hidden; it runs on a worker while "标签19" animates
// every kAnimationMs. Then, in the design's words: a failure box; or the offered version in the
// caption and the question whether to update; or the caption saying this is the latest version,
// and from the second such check on a box too. Yes downloads the archive's signature and the
// archive into the data directory's Update/ (see UpdateDownload) with the progress counted in
// "标签20" and "进度条2"; once the archive is whole and signed by a key of the program folder's
// resources/release-keys/, the completion box is shown, the updater is started with the base
// caption's words as arguments, and the program shuts down kExitDelayMs later. Everything else
// changes nothing and says so in "标签19" and a box: a program that trusts no key (it asks
// nothing then), an archive address the page may not give, a download that broke off, a missing,
// unreadable, unknown or unmatched signature, an updater that cannot be started (the program
// stays). A program directory that cannot take the archive (an installed program) says that its
// package manager updates it instead of downloading. Only one download runs, and no check starts
// while it does. The updater is AppState::programFolder's tastoria-update. Without an update
// server nothing is asked and nothing is shown; once the program is quitting no outcome is shown.
//
// At the first activation, the note the updater left (see UpdateNote) is shown once: a notice
// when the update was applied, a box when it was not.
//
// The banner entries of every update page that names any go to the link banner. GUI thread;
// stop() (shutdown) lets no result through any more and waits for the running checks.
class UpdateControls : public QObject {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 80;
    static constexpr int kExitDelayMs = 100;
    static constexpr int kUpdateTab = 3;

    // shutdown: the program's shutdown, run by the exit timer. bannerLinks: takes the entries of
    // an update page.
    UpdateControls(MainWindow& window, AppState& state, std::function<void()> shutdown,
                   std::function<void(BannerLinks)> bannerLinks);
    ~UpdateControls() override;

    // The update check's three starts; nothing without an update server.
    void checkForUpdate();
    void stop();

    // The engine of the check, none without an update server.
    UpdateCheck* check() { return m_check.get(); }

    // Shows the updater's note, if it left one, through notifier or a box; once.
    void showUpdaterNote(Notifier& notifier);

signals:
    // A check's outcome has been shown (its boxes closed) and the command is enabled again.
    void checkShown();
    // The updater has been started (or could not be); the exit timer runs.
    void updaterStarted(bool started);

private:
    void setCommandEnabled(bool enabled);
    void animate();
    void showResult(const UpdateCheckResult& result);
    void offerUpdate(const UpdateCheckResult& result);
    void showProgress(std::int64_t total, std::int64_t received, int percent, int speed);
    void downloadEnded(const UpdateDownloadResult& result);
    // The update is not made: text in the caption and a box.
    void refuse(const QString& text);
    void handOver();

    MainWindow& m_window;
    AppState& m_state;
    QLabel& m_status;
    QLabel& m_progressText;
    QProgressBar& m_progress;
    QTabWidget& m_tabs;
    QAction& m_command;
    QTimer* m_animation; // "时钟1"
    QTimer* m_exitDelay; // "升级"
    bool m_phase = false;
    bool m_commandBusy = false; // "&F.检测更新" is disabled while a check runs
    bool m_downloading = false; // from Yes until the hand-over, or until the download fails
    std::function<void()> m_shutdown;
    std::function<void(BannerLinks)> m_bannerLinks;
    const std::string m_dataFolder;
    const std::string m_keysFolder; // the trusted keys: resources/release-keys
    std::unique_ptr<UpdateCheck> m_check;
    std::unique_ptr<UpdateDownload> m_download;
};

} // namespace tastoria
