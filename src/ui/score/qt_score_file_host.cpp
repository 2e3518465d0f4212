/*
 * Puts the score-file host on the main window. Editor text, speed reads and the lock go through
 * QtPlayerHost, so they take the same queued, copy-based path as auto-play's changes. The speed
 * box, the window title and the library tab widget are changed directly. Auto-play state comes
 * from ScorePlayer. File choice and messages run modal dialogs on the calling thread, and the
 * folder of the last chosen file is kept for the next dialog.
 */
#include "ui/score/qt_score_file_host.h"

#include "score/score_player.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/score/qt_player_host.h"
#include "ui/score/save_score_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

namespace tastoria {

// A score folder that does not exist falls back to the user's home folder, so the first dialog
// always opens in an existing place.
QtScoreFileHost::QtScoreFileHost(MainWindow& window, QtPlayerHost& playerHost, ScorePlayer& player,
                                 const QString& scoreFolder)
    : m_window(window), m_playerHost(playerHost), m_player(player),
      m_speedBox(window.builtControl<QComboBox>(QStringLiteral("速度"))),
      m_library(window.builtControl<QTabWidget>(QStringLiteral("选择夹1"))),
      m_folder(QDir(scoreFolder).exists() ? scoreFolder : QDir::homePath()) {}

std::string QtScoreFileHost::editorText() const {
    return m_playerHost.editorText();
}

void QtScoreFileHost::setEditorText(std::string text) {
    m_playerHost.setEditorText(std::move(text));
}

void QtScoreFileHost::lockEditor() {
    m_playerHost.setEditorReadOnly(true);
}

std::string QtScoreFileHost::speedText() const {
    return m_playerHost.speedText();
}

// The box's own edit handling then shows the step time as the player reads it.
void QtScoreFileHost::setSpeedText(std::string text) {
    m_speedBox.setEditText(fromGbk(text));
}

void QtScoreFileHost::setCaption(std::string caption) {
    m_window.setWindowTitle(fromGbk(caption));
}

bool QtScoreFileHost::isAutoPlaying() const {
    return m_player.isPlaying();
}

// togglePlay flips the state, so this stops playback only when a playback is running; callers
// check isAutoPlaying first.
void QtScoreFileHost::stopAutoPlay() {
    m_player.togglePlay();
}

void QtScoreFileHost::collapseLibrary() {
    m_library.hide();
}

std::optional<std::string> QtScoreFileHost::chooseFileToOpen() {
    return chooseFile(false);
}

std::optional<std::string> QtScoreFileHost::chooseFileToSave() {
    return chooseFile(true);
}

// Open and save share one dialog: open accepts only an existing file, while save accepts a new
// name and adds ".vkb" when none is typed. A cancel or an empty selection gives nullopt.
std::optional<std::string> QtScoreFileHost::chooseFile(bool save) {
    QFileDialog dialog(&m_window,
                       save ? QCoreApplication::translate("QtScoreFileHost", "曲谱存档")
                            : QCoreApplication::translate("QtScoreFileHost", "载入曲谱文件"),
                       m_folder,
                       QCoreApplication::translate("QtScoreFileHost", "曲谱文件 (*.vkb)"));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vkb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().front();
    // The next dialog starts in the folder of this file, e.g. "/home/u/scores" after
    // "/home/u/scores/a.vkb".
    m_folder = QFileInfo(chosen).absolutePath();
    // encodeName gives the path in the local 8-bit file-name encoding, the form the std::string
    // side opens files with.
    return QFile::encodeName(chosen).toStdString();
}

void QtScoreFileHost::runSaveWindow(std::string& nickname, std::string& category,
                                    const std::function<void()>& confirm) {
    // The window edits nickname and category in place and runs confirm itself before it closes;
    // exec blocks until it is confirmed or cancelled.
    SaveScoreWindow window(&m_window, nickname, category, confirm);
    window.exec();
}

void QtScoreFileHost::showMessage(std::string_view text, std::string_view title, MessageIcon icon,
                                  std::string_view detail) {
    // Over the save window while it is open.
    QWidget* over = QApplication::activeModalWidget();
    // Any icon other than Warning shows no icon.
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    engineText(title), engineText(text), QMessageBox::Ok,
                    over != nullptr ? over : &m_window);
    // The expandable detail section appears only when there is detail text.
    if (!detail.empty()) {
        box.setDetailedText(engineText(detail));
    }
    box.exec();
}

} // namespace tastoria
