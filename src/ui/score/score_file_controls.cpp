/*
 * Builds the window host for ScoreFile, with the score folder found beside the dat folder, and
 * binds both open items and both save items to that ScoreFile. load and reload pass through to it
 * and emit scoreLoaded only when the score loaded.
 */
#include "ui/score/score_file_controls.h"

#include "app/app_state.h"
#include "ui/frame/main_window.h"

#include <QAction>
#include <QFileInfo>

namespace tastoria {
namespace {

// The score folder "vkb" beside the dat folder, in the data directory.
QString scoreFolder(const AppState& state) {
    // A default file at D/dat/x gives absolutePath D/dat; that folder's own absolutePath is D, so
    // the score folder is D/vkb.
    const QFileInfo defaultFile(QString::fromStdString(state.keyMap.files().defaultDefinitionFile));
    return QFileInfo(defaultFile.absolutePath()).absolutePath() + QStringLiteral("/vkb");
}

} // namespace

ScoreFileControls::ScoreFileControls(MainWindow& window, AppState& state, QtPlayerHost& playerHost,
                                     ScorePlayer& player, Notifier& notifier)
    : m_host(window, playerHost, player, scoreFolder(state)),
      m_scoreFile({m_host, state.keyMap, state.keyboard, notifier, state.quitting},
                  state.baseCaption) {
    const MainMenus& menus = window.menus();
    const QString options = QStringLiteral("T&.选项");
    const QString scoreBox = QStringLiteral("曲谱框");
    for (QAction* open : {menus.action(options, QStringLiteral("&Z.打开曲谱")),
                          menus.action(scoreBox, QStringLiteral("载入"))}) {
        // Both open items run the same load with an empty path and stopAutoPlay false.
        connect(open, &QAction::triggered, this, [this] { load({}, false); });
    }
    for (QAction* save : {menus.action(options, QStringLiteral("&C.保存曲谱")),
                          menus.action(scoreBox, QStringLiteral("保存"))}) {
        connect(save, &QAction::triggered, this, [this] { m_scoreFile.save(); });
    }
}

bool ScoreFileControls::load(const std::string& path, bool stopAutoPlay) {
    if (!m_scoreFile.load(path, stopAutoPlay)) {
        return false;
    }
    emit scoreLoaded();
    return true;
}

std::optional<std::string> ScoreFileControls::reload(const std::string& path) {
    // An empty optional means the score loaded; a value holds the problem, and then no signal is
    // sent.
    std::optional<std::string> problem = m_scoreFile.reload(path);
    if (!problem) {
        emit scoreLoaded();
    }
    return problem;
}

} // namespace tastoria
