#include "ui/frame/main_program.h"

#include "app/bounded_stop.h"
#include "app/single_instance.h"
#include "base/paths.h"
#include "keyboard/piano_strip.h"
#include "ui/frame/data_folder.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>

namespace tastoria {
namespace {

std::vector<StripKey> stripKeys() {
    std::vector<StripKey> keys;
    for (const PianoKey& key : PianoStrip::keys()) {
        keys.push_back({key.note,
                        QRect(key.rect.left, key.rect.top, key.rect.width, key.rect.height),
                        key.black});
    }
    return keys;
}

QAction& menuItem(const MainWindow& window, const QString& menu, const QString& item) {
    QAction* action = window.menus().action(menu, item);
    Q_ASSERT(action != nullptr);
    return *action;
}

} // namespace

MainProgram::MainProgram(std::unique_ptr<AppState> state, std::unique_ptr<SingleInstance> instance)
    : m_state(std::move(state)), m_noticeOverlay(new NoticeOverlay(m_window.clientArea())),
      m_notifier(std::make_unique<QtNotifier>(
          m_window.builtControl<QSystemTrayIcon>(QStringLiteral("托盘图标")), *m_noticeOverlay)),
      m_playerHost(m_window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框")),
                   m_window.builtControl<QComboBox>(QStringLiteral("速度")),
                   menuItem(m_window, QStringLiteral("曲谱框"), PlaybackControls::playItemText()),
                   menuItem(m_window, PlaybackControls::quickSwitchMenu(),
                            PlaybackControls::quickSwitchItemText())),
      m_player(m_playerHost, m_state->performance, *m_notifier, m_clock),
      m_keyboardView(m_window, m_state->keyboard, m_state->keyMap),
      m_keyboardInput(m_state->keyboard),
      m_mouseInput(*m_window.keyboardPicture(), *m_window.pianoStrip(), m_state->keyboard),
      m_soundControls(m_window, *m_state), m_midiInput(m_window, *m_state),
      m_playbackControls(m_window, m_player),
      m_scoreBoxControls(m_window, m_playerHost, m_player),
      m_scoreFiles(m_window, *m_state, m_playerHost, m_player, *m_notifier),
      m_scoreBoxEditing(m_window, m_scoreBoxControls, m_state->keyMap, *m_notifier),
      m_scoreBoxKeeper(
          new ScoreBoxKeeper(m_window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框")),
                             dataFolderOf(*m_state) + "/ScoreBox.txt")),
      m_scoreMidi(m_window, *m_state, m_player, m_scoreBoxControls, *m_notifier),
      m_scoreReference(m_window),
      m_keyMapEditor(
          m_window, keyMapEditingServices(),
          QFileInfo(QString::fromStdString(m_state->keyMap.files().defaultDefinitionFile))
              .absolutePath()),
      m_library(m_window, *m_state,
                {m_scoreFiles, m_player, m_keyboardInput, m_scoreBoxControls, *m_notifier}),
      m_favourites(m_window, *m_state, m_scoreFiles, m_player, m_scoreBoxControls),
      m_upload(m_window, *m_state, m_playerHost, m_scoreFiles.scoreFile()),
      m_practice(m_window, *m_state, m_playerHost, m_player, m_scoreBoxControls, *m_notifier),
      m_stateReport(StateReport::fromEnvironment(m_window)),
      m_tray(m_window, [this] { shutdown(); }), m_shellCommands(m_window, [this] { shutdown(); }),
      m_readout(m_window), m_online(m_window, *m_state),
      m_updates(
          m_window, *m_state, [this] { shutdown(); },
          [this](BannerLinks links) { m_online.setBannerLinks(std::move(links)); }),
      m_recording(m_window, m_state->midiDevices),
      m_handoff(*m_state, m_window, [this](const std::string& path) { openAndPlayScore(path); }),
      m_skin(*qApp, m_window, m_state->userIni) {
    // The window's creation, in the design's order. The single-instance check has run before
    // (main): a later start ends there, before anything of it is built.
    m_state->baseCaption = toGbk(m_window.baseCaption());
    m_library.setFavourites(m_favourites);
    m_noticeOverlay->keepClearOf(m_window.control<QWidget>(QStringLiteral("soundDeck")));
    // The score box's text and selection of the last run (or the last crash) come back first; a
    // score file named on the command line replaces them at the first activation.
    m_scoreBoxKeeper->restore();
    m_window.pianoStrip()->setKeys(stripKeys());
    setUpDesktop();
    m_tray.show();
    m_handoff.start(std::move(instance));
    // The platform is none that gets the window's own tray icon, so the skin is attached. The
    // online counter and the update check start here when those services are configured.
    m_skin.applySkin();
    m_online.start();
    m_updates.checkForUpdate();

    m_state->keyboard.setObserver(&m_keyboardView);
    m_state->keyMap.setObserver(&m_keyboardView);
    // Esc stops a running auto-play; it is handled on the GUI thread, where the toggle runs.
    m_state->keyboard.setStopAutoPlay([this] {
        if (m_player.isPlaying()) {
            m_player.togglePlay();
        }
    });

    connect(&m_scoreFiles, &ScoreFileControls::scoreLoaded, &m_skin,
            &SkinControls::applySkinAdjustments);
    connect(&m_window, &MainWindow::firstActivated, this, &MainProgram::firstActivation);
    connect(&m_window, &MainWindow::activated, this, &MainProgram::activated);
    connect(&m_window, &MainWindow::deactivated, this, &MainProgram::deactivated);
    // The keys go on playing while the reference window is the active one.
    connect(&m_scoreReference, &ScoreReference::activated, this, &MainProgram::activated);
    connect(&m_scoreReference, &ScoreReference::deactivated, this, &MainProgram::deactivated);
    // Another score in the box ends the practice of the one before.
    connect(&m_scoreFiles, &ScoreFileControls::scoreLoaded, &m_practice, &PracticeControls::stop);
    connect(&m_library, &LibraryControls::practiceRequested, &m_practice,
            &PracticeControls::openPanel);
    connect(&m_favourites, &FavouritesControls::practiceRequested, &m_practice,
            &PracticeControls::openPanel);
    connect(&m_midiInput, &MidiInputChoice::openFailed, this, [this](const QString& name) {
        m_notifier->show(toGbk(tr("无法打开 MIDI 输入：%1").arg(name)), 1);
    });
    if (m_stateReport) {
        connect(&m_keyboardView, &KeyboardView::refreshed, m_stateReport.get(),
                &StateReport::write);
    }
}

// The score-file type (registered unless another living program has it) and the look of the
// local score folder.
void MainProgram::setUpDesktop() {
    m_state->fileAssociation.setUpAtStart(resourcesDirectory() + "/icons/tastoria.png",
                                          dataPath("vkb"), "Tastoria本地曲谱库");
}

KeyMapEditingServices MainProgram::keyMapEditingServices() {
    return {m_state->keyMap, m_state->quitting,
            [this] { return m_scoreFiles.scoreFile().scoreDefinitionFile(); },
            [this](const std::string& scorePath) { m_scoreFiles.load(scorePath, false); },
            [this] {
                if (m_player.isPlaying()) {
                    m_player.togglePlay();
                }
            }};
}

MainProgram::~MainProgram() {
    shutdown();
}

void MainProgram::show() {
    m_window.show();
}

// The design's steps in order. The score library is listed on its worker, so the listing
// never holds up the first activation.
void MainProgram::firstActivation() {
    m_soundControls.setUp();
    m_midiInput.setUp();
    // The note names of the transposition are the engine's constant table.
    m_state->keyMap.applyAtFirstActivation();
    m_skin.applySkinAdjustments();
    if (!m_state->commandLine.empty() &&
        SingleInstance::isScoreArgument(m_state->commandLine.front())) {
        openAndPlayScore(m_state->commandLine.front());
    }
    m_notifier->show(gbk("Tastoria初始化完毕！"), 1);
    // What the updater did, when it has just started this program.
    m_updates.showUpdaterNote(*m_notifier);
    m_window.show();
    m_library.refresh();
    m_keyboardView.refreshAll();
    if (m_stateReport) {
        m_stateReport->firstActivationDone();
    }
    m_handoff.setReady();
    emit firstActivationFinished();
}

void MainProgram::openAndPlayScore(const std::string& path) {
    if (!m_scoreFiles.load(path, true)) {
        return;
    }
    m_player.togglePlay();
    m_scoreBoxControls.showScoreBox();
}

void MainProgram::activated() {
    m_keyboardInput.attach();
}

// Between the main window and the reference window the input stays attached: whichever of them
// reports its deactivation second finds the other active.
void MainProgram::deactivated() {
    if (m_window.isActiveWindow() || m_scoreReference.isActive()) {
        return;
    }
    m_keyboardInput.detach();
    m_state->keyboard.releaseOnDeactivation();
}

// The design's order. The workers are asked to stop and waited for before the device closes, so
// no note sounds after it; the observers are cleared once nothing can change the keyboard any
// more. A worker that does not end in time is left to the process's end (see ended()), which
// then comes at once; the closed device refuses anything it might still send.
void MainProgram::shutdown() {
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    m_tray.remove();
    m_window.hide();
    m_state->quitting = true;
    // Workers waiting for a server return at once instead of at their time-outs.
    m_state->http.shutdown();
    m_readout.stop();
    // Their workers only post to this thread, so waiting for them here never waits for it.
    m_online.stop();
    m_updates.stop();
    m_recording.stop();
    m_practice.stop();
    m_keyboardInput.detach();
    // No outside note arrives once the device is closed.
    m_state->outsideKeyboard.choose({});
    const bool workersStopped = stopWithin(kWorkerStopBound, [this] {
        m_player.shutdown();
        m_library.stop();
        m_favourites.stop();
        m_upload.stop();
        m_handoff.stop();
    });
    if (workersStopped) {
        m_state->keyboard.setStopAutoPlay({});
        m_state->keyboard.setObserver(nullptr);
        m_state->keyMap.setObserver(nullptr);
    }
    m_state->midi.close();
    m_scoreBoxKeeper->flush();
    emit ended(workersStopped);
}

} // namespace tastoria
