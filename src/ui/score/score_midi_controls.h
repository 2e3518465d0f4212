#pragma once

#include "keyboard/live_recorder.h"

#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QPlainTextEdit;

namespace tastoria {

class AppState;
class MainWindow;
class Notifier;
class ScoreBoxControls;
class ScorePlayer;

// Scores from MIDI files and from live playing, through the score box menu "曲谱框":
//
// - "导入MIDI文件..." (or a .mid / .midi file dropped on the window) reads a standard MIDI file,
//   asks which parts to take when it has more than one ("选择音轨"), puts the score it makes for
//   the key map in force into the box (one edit, undone by "撤销"), sets the speed box to the
//   step chosen and says in a notice how many notes were placed, moved by an octave and left
//   out. A file that cannot be read is refused with its reason and the box is left as it was.
// - "导出MIDI文件..." writes what auto-play of the box sends, at the speed box's step, as a
//   standard MIDI file: the file tastoria-cli render -o writes.
// - "录制曲谱" (a check mark while on) records the notes struck by hand; switched off, it writes
//   them as a score at the speed box's step into the box at the caret, unlocking the box.
//
// GUI thread; the recording itself is taken on the key path (see LiveRecorder).
class ScoreMidiControls : public QObject {
    Q_OBJECT

public:
    ScoreMidiControls(MainWindow& window, AppState& state, ScorePlayer& player,
                      ScoreBoxControls& boxControls, Notifier& notifier);
    ~ScoreMidiControls() override;

    // Imports the MIDI file at path (a file-system path) into the box.
    void importFile(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseAndImport();
    void chooseAndExport();
    void toggleRecording();
    int speedBoxStep() const;
    void notify(const QString& text);

    MainWindow& m_window;
    AppState& m_state;
    ScorePlayer& m_player;
    ScoreBoxControls& m_boxControls;
    Notifier& m_notifier;
    QPlainTextEdit& m_box;
    QComboBox& m_speedBox;
    QAction& m_recordItem;
    LiveRecorder m_recorder;
};

} // namespace tastoria
