/*
 * Imports a MIDI file into the score box, either from the box menu or from a single file dropped
 * on the window or the box. It also exports the box's score as a MIDI file and records keyboard
 * strikes as score text. An import reads the bytes and explains any refusal. When there are
 * several parts it lets the user pick, then converts with the key map's entries, stops a running
 * playback and replaces the whole text in one undoable edit. It also sets the speed box to the
 * import's step. m_recorder is the keyboard's strike observer for this object's whole life. Ending
 * a recording transcribes it at the speed box's step and inserts the result at the caret after
 * unlocking the box.
 */
#include "ui/score/score_midi_controls.h"

#include "app/app_state.h"
#include "app/score_trace.h"
#include "base/notifier.h"
#include "score/midi_import.h"
#include "score/performance_transcription.h"
#include "score/score_player.h"
#include "sound/midi_file_writer.h"
#include "text/file_bytes.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/frame/message_box.h"
#include "ui/score/midi_track_dialog.h"
#include "ui/score/score_box_controls.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

namespace tastoria {
namespace {

const QString kBoxMenu = QStringLiteral("曲谱框");
// QT_TRANSLATE_NOOP only marks the filter for translation; tr() at each dialog translates it in
// this class's context.
const char* const kMidiFilter =
    QT_TRANSLATE_NOOP("tastoria::ScoreMidiControls", "MIDI文件 (*.mid *.midi)");

QAction& item(const MainWindow& window, const QString& designText) {
    // The design text must name an item of the box menu, or the assertion trips.
    QAction* action = window.menus().action(kBoxMenu, designText);
    Q_ASSERT(action != nullptr);
    return *action;
}

// The dropped MIDI file, if the drag carries exactly one local .mid or .midi file.
QString droppedMidiFile(const QMimeData* data) {
    // A drag of two or more files is never taken as MIDI and goes on to normal handling.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl url = data->urls().front();
    const QString path = url.toLocalFile();
    const QString lower = path.toLower();
    // The extension test works on the lower-cased path, so "Song.MID" is accepted; a URL that is
    // not a local file gives an empty string.
    return url.isLocalFile() && (lower.endsWith(QStringLiteral(".mid")) ||
                                 lower.endsWith(QStringLiteral(".midi")))
               ? path
               : QString();
}

// Why a file cannot be read, in the user's words.
QString refusal(const MidiFileReadResult& read) {
    // This switch covers files that are not a usable score at all; Damaged and None fall through
    // to the damage detail below.
    switch (read.problem) {
    case MidiFileProblem::NotMidiFile:
        return QCoreApplication::translate("tastoria::ScoreMidiControls",
                                           "该文件不是标准MIDI文件。");
    case MidiFileProblem::SmpteTime:
        return QCoreApplication::translate("tastoria::ScoreMidiControls",
                                           "该文件以SMPTE时间计时，无法转换为曲谱。");
    case MidiFileProblem::Unsupported:
        // Format 2 gets its own explanation; any other unsupported format is named by number
        // through %1.
        return read.format == 2
                   ? QCoreApplication::translate(
                         "tastoria::ScoreMidiControls",
                         "不支持该MIDI文件的格式（格式2：多个独立的序列，无法作为一首曲子演奏）。")
                   : QCoreApplication::translate("tastoria::ScoreMidiControls",
                                                 "不支持该MIDI文件的格式（未知的格式%1）。")
                         .arg(read.format);
    case MidiFileProblem::Damaged:
    case MidiFileProblem::None:
        break;
    }
    // The reader's own words are English, for the command line; the window says where.
    const auto track = static_cast<qulonglong>(read.track);
    const char* const context = "tastoria::ScoreMidiControls";
    // Only some kinds of damage name a track, and those put read.track into %1.
    switch (read.damage) {
    case MidiDamage::HeaderCut:
        return QCoreApplication::translate(context, "该文件已损坏（文件在文件头中结束）。");
    case MidiDamage::TrackMissing:
        return QCoreApplication::translate(context, "该文件已损坏（文件在第%1音轨之前结束）。")
            .arg(track);
    case MidiDamage::TrackCut:
        return QCoreApplication::translate(context, "该文件已损坏（文件在第%1音轨中结束）。")
            .arg(track);
    case MidiDamage::ChunkCut:
        return QCoreApplication::translate(context, "该文件已损坏（文件在一个数据块中结束）。");
    case MidiDamage::TrackBroken:
        return QCoreApplication::translate(context,
                                           "该文件已损坏（第%1音轨中有无法读取的事件）。")
            .arg(track);
    case MidiDamage::None:
        break;
    }
    // Reached when no damage kind is given, so the user still gets a reason.
    return QCoreApplication::translate(context, "该文件已损坏。");
}

// Why a readable file gives no score, in the user's words.
QString refusal(MidiImportProblem problem) {
    // Any problem other than TooLong is reported as no placeable notes in the chosen tracks.
    return problem == MidiImportProblem::TooLong
               ? QCoreApplication::translate("tastoria::ScoreMidiControls",
                                             "该文件太长，无法转换为曲谱。")
               : QCoreApplication::translate("tastoria::ScoreMidiControls",
                                             "所选音轨中没有可放入曲谱的音符。");
}

QStringList instrumentNames(const MainWindow& window) {
    // The instrument names in the combo box's order, handed to the track dialog.
    const auto& list = window.builtControl<QComboBox>(QStringLiteral("乐器列表"));
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names.push_back(list.itemText(i));
    }
    return names;
}

} // namespace

ScoreMidiControls::ScoreMidiControls(MainWindow& window, AppState& state, ScorePlayer& player,
                                     ScoreBoxControls& boxControls, Notifier& notifier)
    : m_window(window), m_state(state), m_player(player), m_boxControls(boxControls),
      m_notifier(notifier),
      m_box(window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框"))),
      m_speedBox(window.builtControl<QComboBox>(QStringLiteral("速度"))),
      m_recordItem(item(window, QStringLiteral("录制曲谱"))) {
    connect(&item(window, QStringLiteral("导入MIDI文件...")), &QAction::triggered, this,
            &ScoreMidiControls::chooseAndImport);
    connect(&item(window, QStringLiteral("导出MIDI文件...")), &QAction::triggered, this,
            &ScoreMidiControls::chooseAndExport);
    connect(&m_recordItem, &QAction::triggered, this, &ScoreMidiControls::toggleRecording);
    // Set for this object's life; the destructor clears it, so the keyboard never keeps a pointer
    // to a destroyed recorder.
    m_state.keyboard.setStrikeObserver(&m_recorder);
    // The box takes drops of its own (text, when editable): a MIDI file is caught before it.
    window.setAcceptDrops(true);
    // The filter watches the window and the box's viewport, since drops over the box reach the
    // viewport and not the window.
    window.installEventFilter(this);
    m_box.viewport()->installEventFilter(this);
}

ScoreMidiControls::~ScoreMidiControls() {
    m_state.keyboard.setStrikeObserver(nullptr);
}

bool ScoreMidiControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // DragEnter events derive from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!droppedMidiFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            // Consuming the event keeps the editable box from also taking the file as dropped
            // text; other drags go on to normal handling.
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedMidiFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            importFile(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScoreMidiControls::chooseAndImport() {
    QFileDialog dialog(&m_window, tr("导入MIDI文件"), QString(), tr(kMidiFilter));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Guards against an accepted dialog that returns no file.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        importFile(dialog.selectedFiles().front());
    }
}

void ScoreMidiControls::importFile(const QString& path) {
    const QString title = tr("错误");
    // encodeName gives the path in the local file-system encoding that readFileBytes expects.
    std::optional<std::string> bytes = readFileBytes(QFile::encodeName(path).toStdString());
    if (!bytes) {
        tellUser(&m_window, QMessageBox::Warning, title, tr("无法读取文件：%1").arg(path));
        return;
    }
    MidiFileReadResult read = readMidiFile(*bytes);
    if (!read.file) {
        tellUser(&m_window, QMessageBox::Warning, title, refusal(read));
        return;
    }
    const MidiFileNotes notes = collectMidiNotes(*read.file);
    MidiImportOptions options;
    // With a single part no dialog appears and the default options are used; cancelling the dialog
    // ends the import with no message.
    if (notes.parts.size() > 1) {
        options.parts = MidiTrackDialog::choose(&m_window, notes, instrumentNames(m_window));
        if (!options.parts) {
            return;
        }
    }
    const MidiImportResult result = importMidiNotes(notes, options, m_state.keyMap.entries());
    if (!result.ok()) {
        tellUser(&m_window, QMessageBox::Warning, title, refusal(result.problem));
        return;
    }
    // togglePlay is called only while playing, so here it can only stop the playback.
    if (m_player.isPlaying()) {
        m_player.togglePlay();
    }
    // One edit of the document, so that "撤销" brings back what the box held; the notice says so
    // when there was something.
    const bool replacing = !m_box.document()->isEmpty();
    QTextCursor cursor(m_box.document());
    cursor.select(QTextCursor::Document);
    // Inserting over a whole-document selection is one edit, so one undo brings back the old text.
    cursor.insertText(fromGbk(result.scoreText));
    m_box.setTextCursor(cursor);
    // The step in milliseconds of the imported grid, shown in the speed box so that playback uses
    // it.
    m_speedBox.setEditText(QString::number(result.grid.stepMs));
    QString told = tr("MIDI文件已转换为曲谱：放入%1个音符，其中%2个移动了八度，%3个未能放入。")
                       .arg(result.counts.placed)
                       .arg(result.counts.moved)
                       .arg(result.counts.leftOut);
    if (replacing) {
        told += tr("原来的曲谱可用“撤销”恢复。");
    }
    notify(told);
}

void ScoreMidiControls::chooseAndExport() {
    QFileDialog dialog(&m_window, tr("导出MIDI文件"), QString(), tr(kMidiFilter));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mid"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().front();
    TraceSettings settings;
    settings.stepMs = speedBoxStep();
    std::string error;
    std::optional<ScoreTrace> trace =
        traceScore(toGbk(m_box.toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"))),
                   settings, error);
    // A trace that fails and a write that fails give the same message.
    if (!trace ||
        !writeMidiFile(QFile::encodeName(path).toStdString(), trace->messages, trace->endMs)) {
        tellUser(&m_window, QMessageBox::Warning, tr("错误"), tr("无法写入MIDI文件：%1").arg(path));
        return;
    }
    notify(tr("曲谱已导出为MIDI文件。"));
}

void ScoreMidiControls::toggleRecording() {
    if (!m_recorder.isRecording()) {
        m_recorder.start();
        // The check mark shows that a recording is running until the next toggle.
        setCheckMark(&m_recordItem, true);
        notify(tr("开始录制曲谱，再次选择“录制曲谱”结束录制。"));
        return;
    }
    setCheckMark(&m_recordItem, false);
    const Transcription written =
        transcribePerformance(m_recorder.stop(), speedBoxStep(), m_state.keyMap.entries());
    // An empty recording leaves the box untouched and still locked.
    if (written.scoreText.empty()) {
        notify(tr("录制结束，没有录到音符。"));
        return;
    }
    // Unlocks before inserting, which also stops a running auto-play.
    m_boxControls.unlock();
    // Written at the end of a line of text, the recording starts a line of its own.
    QTextCursor caret = m_box.textCursor();
    const QString text = fromGbk(written.scoreText);
    // A caret after "abc" at a line's end has positionInBlock 3, so a '\n' goes first; at the
    // start of an empty line or in mid-line the text goes in as is.
    const bool appending = caret.atBlockEnd() && caret.positionInBlock() > 0;
    caret.insertText(appending ? QStringLiteral("\n") + text : text);
    notify(tr("录制结束，已写入%1个音符。").arg(written.counts.placed));
}

int ScoreMidiControls::speedBoxStep() const {
    // toInt gives 0 for text that is not a number, raised to 1: "abc" gives 1, "120" gives 120.
    return std::max(1, m_speedBox.currentText().toInt());
}

// What these commands tell is done work: the information icon, not the caution one.
void ScoreMidiControls::notify(const QString& text) {
    m_notifier.show(toGbk(text), 1);
}

} // namespace tastoria
