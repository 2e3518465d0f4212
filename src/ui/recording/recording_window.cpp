/*
 * Drives the recording window's recording tab: record, pause, stop, play back and save, all
 * calling the shared AudioRecorder and SoundPlayback. The enabled state of the record button
 * doubles as the "recording in progress" flag, and the pause button's caption records whether the
 * recorder is paused, so stopRecording resets both. Every button handler hands the keyboard focus
 * back to the window afterwards. Failures are reported through modal message boxes built by tell.
 */
#include "ui/recording/recording_window.h"

#include "sound/audio_recorder.h"
#include "ui/recording/sound_playback.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace tastoria {
namespace {

// The pause button's two captions, in the interface's language where they are shown.
const char* const kPauseCaption = QT_TRANSLATE_NOOP("tastoria::RecordingWindow", "暂停");
// Marked for translation here and translated through tr in the same context, so captions can be
// compared with the button's current text.
const char* const kContinueCaption = QT_TRANSLATE_NOOP("tastoria::RecordingWindow", "继续");

QWidget* addPage(QTabWidget* tabs, const QString& title, const QString& note, int noteTop) {
    auto* page = new QWidget(tabs);
    auto* label = new QLabel(note, page);
    // Named after the page's 1-based place, counted before it is added; the page after the
    // recording tab gets "标签2".
    label->setObjectName(QStringLiteral("标签") + QString::number(tabs->count() + 1));
    label->setGeometry(10, noteTop, 320, 20);
    tabs->addTab(page, title);
    return page;
}

} // namespace

RecordingWindow::RecordingWindow(QWidget* parent, AudioRecorder& recorder, SoundPlayback& playback,
                                 WhyNoRecording whyNoRecording)
    : QWidget(parent, Qt::Window), m_recorder(recorder), m_playback(playback),
      m_whyNoRecording(std::move(whyNoRecording)), m_tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("音频处理"));
    setWindowTitle(tr("音频处理"));
    // Fixed size, with a strong focus policy so the window itself can take the keyboard back from
    // its buttons.
    setFixedSize(ClientWidth, ClientHeight);
    setFocusPolicy(Qt::StrongFocus);

    m_tabs->setObjectName(QStringLiteral("选择夹1"));
    m_tabs->setGeometry(6, 6, ClientWidth - 12, ClientHeight - 12);
    auto* recordingPage = new QWidget(m_tabs);
    m_tabs->addTab(recordingPage, tr("声音录制"));
    addPage(m_tabs, tr("音频转换"), tr("预留模块，以便后期版本功能扩展。"), 40);

    // Initial lefts follow the 58-pixel design; placeButtons recomputes them.
    m_record =
        addButton(recordingPage, QStringLiteral("录音"), tr("录音"), 10, &RecordingWindow::record);
    m_pause = addButton(recordingPage, QStringLiteral("暂停"), tr(kPauseCaption), 75,
                        &RecordingWindow::togglePause);
    m_stop = addButton(recordingPage, QStringLiteral("停止"), tr("停止"), 140,
                       &RecordingWindow::stopRecording);
    m_playBack = addButton(recordingPage, QStringLiteral("回放"), tr("回放"), 205,
                           &RecordingWindow::playBack);
    m_save = addButton(recordingPage, QStringLiteral("保存录音"), tr("保存"), 270,
                       &RecordingWindow::saveRecording);
    // Save dialogs start in the home folder until a file is saved somewhere else.
    m_saveFolder = QDir::homePath();
    placeButtons();
}

// Side by side from the left, each as wide as the design's 58 pixels or as its longest caption
// needs (the pause button's two): a longer translation widens a button instead of cutting it.
void RecordingWindow::placeButtons() {
    constexpr int kLeft = 10;
    constexpr int kGap = 7;
    constexpr int kWidth = 58;
    int left = kLeft;
    for (QPushButton* button : {m_record, m_pause, m_stop, m_playBack, m_save}) {
        const QFontMetrics metrics(button->font());
        // The space the style adds around the text, reused to size the other pause caption.
        const int padding = button->sizeHint().width() - metrics.horizontalAdvance(button->text());
        int width = std::max(kWidth, button->sizeHint().width());
        if (button == m_pause) {
            width = std::max(width, padding + metrics.horizontalAdvance(tr(kContinueCaption)));
        }
        button->setGeometry(left, 24, width, 26);
        // With every button at 58 pixels, the lefts come out as 10, 75, 140, 205 and 270.
        left += width + kGap;
    }
}

QPushButton* RecordingWindow::addButton(QWidget* page, const QString& name, const QString& caption,
                                        int left, void (RecordingWindow::*command)()) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(name);
    button->move(left, 24);
    connect(button, &QPushButton::clicked, this, [this, command] {
        (this->*command)();
        setFocus(); // the window, not the button, keeps the keyboard
    });
    return button;
}

void RecordingWindow::showTab(int index) {
    m_tabs->setCurrentIndex(index);
    show();
    raise();
    activateWindow();
}

QString RecordingWindow::playbackFile() {
    // One fixed file in the temporary folder, overwritten by each playback.
    return QDir::tempPath() + QStringLiteral("/g.wav");
}

void RecordingWindow::record() {
    m_recorder.setFormat({2, 22050, 16});
    if (!m_recorder.start()) {
        // No icon and no title of its own: the program's caption stands there.
        QWidget* over = parentWidget() != nullptr ? parentWidget() : this;
        // The informative text comes from the callback, so it reflects the device state at the
        // moment of failure.
        tell(QMessageBox::NoIcon, over->windowTitle(), tr("录音组件初始化失败，此功能无法使用!   "),
             m_whyNoRecording());
        return;
    }
    // These disabled buttons mark the recording as running for togglePause and are re-enabled by
    // stopRecording.
    m_record->setEnabled(false);
    m_playBack->setEnabled(false);
}

void RecordingWindow::togglePause() {
    if (m_record->isEnabled()) {
        return; // nothing is being recorded
    }
    // The caption tells the state: "pause" showing means the recorder is running.
    if (m_pause->text() == tr(kPauseCaption)) {
        m_recorder.pause();
        m_pause->setText(tr(kContinueCaption));
        return;
    }
    m_pause->setText(tr(kPauseCaption));
    m_recorder.resume();
}

void RecordingWindow::stopRecording() {
    m_recorder.stop();
    m_record->setEnabled(true);
    m_playBack->setEnabled(true);
    m_playBack->setText(tr("回放"));
    // Resets the caption so the next recording starts unpaused.
    m_pause->setText(tr(kPauseCaption));
    m_playback.stop();
}

// A file that could not be written is not played: what an earlier listening left there is not
// this recording.
void RecordingWindow::playBack() {
    const QString path = playbackFile();
    // If writing fails, nothing is played and no message is shown; the message appears only when
    // no player could be started.
    if (m_recorder.saveWav(QFile::encodeName(path).toStdString()) && !m_playback.play(path)) {
        tell(QMessageBox::Information, tr("回放"), tr("没有找到播放录音的程序，无法回放。   "),
             tr("请安装其中一个软件包：%1，例如 sudo apt-get install alsa-utils。"
                "录音仍可用“保存”存为 WAV 文件。")
                 .arg(DesktopSoundPlayback::playerPackages()));
    }
}

void RecordingWindow::saveRecording() {
    // Stops first so the saved file holds the whole recording.
    stopRecording();
    QFileDialog dialog(this, tr("保存录音"), m_saveFolder, tr("Tastoria录音 (*.wav)"));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // Cancelling, or accepting with no file, saves nothing and shows no message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString chosen = dialog.selectedFiles().front();
    // The next save dialog opens in this folder.
    m_saveFolder = QFileInfo(chosen).absolutePath();
    const bool saved = m_recorder.saveWav(QFile::encodeName(chosen).toStdString());
    tell(QMessageBox::Information, tr("保存录音"),
         saved ? tr("录音文件保存完毕!   ") : tr("录音文件保存失败!   "));
}

// why, when given, stands under the text.
void RecordingWindow::tell(QMessageBox::Icon icon, const QString& title, const QString& text,
                           const QString& why) {
    // Modal: returns only after the user closes the box.
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setInformativeText(why);
    box.exec();
}

} // namespace tastoria
