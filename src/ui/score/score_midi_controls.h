#pragma once

#include "base/worker_threads.h"
#include "keyboard/live_recorder.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QPlainTextEdit;
class QProgressDialog;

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
//   out. A file that cannot be read, or is larger than a MIDI file may be, is refused with its
//   reason and the box is left as it was. Reading and converting run on a worker thread while a
//   busy dialog ("MIDI导入进度", which can cancel) shows, so the window keeps playing and
//   painting; one import runs at a time.
// - "导出MIDI文件..." writes what auto-play of the box sends, at the speed box's step, as a
//   standard MIDI file: the file tastoria-cli render -o writes.
// - "录制曲谱" (a check mark while on) records the notes struck by hand; switched off, it writes
//   them as a score at the speed box's step into the box at the caret, unlocking the box. A
//   recording ends by itself, with a notice, when it reaches the longest score an import writes.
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
    struct ImportJob;

    void chooseAndImport();
    // The steps of an import, each on the GUI thread: the file read (or refused), the parts
    // chosen and the conversion started, the score put into the box.
    void fileRead(const std::shared_ptr<ImportJob>& job);
    void importDone(const std::shared_ptr<ImportJob>& job);
    void runOnWorker(const std::shared_ptr<ImportJob>& job,
                     void (ScoreMidiControls::*then)(const std::shared_ptr<ImportJob>&),
                     std::function<void(ImportJob&)> work);
    void endImport();
    void stopRecording(bool full);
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
    std::shared_ptr<ImportJob> m_import; // the import running, if any
    QProgressDialog* m_busy = nullptr;   // shown while it runs
    WorkerThreads m_workers;
};

} // namespace tastoria
