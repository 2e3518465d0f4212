#pragma once

#include "library/score_file_host.h"

#include <QString>

class QComboBox;
class QTabWidget;

namespace tastoria {

class MainWindow;
class QtPlayerHost;
class ScorePlayer;

// The main window as the score files see it (see ScoreFileHost). The score box is reached
// through the player's host, so that its text and lock follow the same ordered path as
// auto-play's changes; the speed box, caption and library tabs directly. The file dialogs are
// "通用对话框", starting in the score folder; message boxes and the save window are modal over
// the main window. GUI thread.
class QtScoreFileHost : public ScoreFileHost {
public:
    // scoreFolder: where the file dialogs open first (the program's score folder when it exists).
    QtScoreFileHost(MainWindow& window, QtPlayerHost& playerHost, ScorePlayer& player,
                    const QString& scoreFolder);

    std::string editorText() const override;
    void setEditorText(std::string text) override;
    void lockEditor() override;
    std::string speedText() const override;
    void setSpeedText(std::string text) override;
    void setCaption(std::string caption) override;
    bool isAutoPlaying() const override;
    void stopAutoPlay() override;
    void collapseLibrary() override;
    std::optional<std::string> chooseFileToOpen() override;
    std::optional<std::string> chooseFileToSave() override;
    void runSaveWindow(std::string& nickname, std::string& category,
                       const std::function<void()>& confirm) override;
    void showMessage(std::string_view text, std::string_view title, MessageIcon icon,
                     std::string_view detail) override;

private:
    std::optional<std::string> chooseFile(bool save);

    MainWindow& m_window;
    QtPlayerHost& m_playerHost;
    ScorePlayer& m_player;
    QComboBox& m_speedBox;
    QTabWidget& m_library;
    QString m_folder; // the folder the last dialog ended in
};

} // namespace tastoria
