/*
 * Runs the updater as a chain of Qt callbacks. start takes the lock for the first argument and
 * shows the window. The window's first activation schedules update after Setup::pause, and update
 * applies the archive, shows the result and writes an UpdateNote. After Setup::settle,
 * restartMainProgram starts the main program and emits finished. m_outcome carries the result from
 * update to restartMainProgram, so a failed start can repeat it.
 */
#include "updater/updater_program.h"

#include "net/update_note.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/message_box.h"
#include "ui/update/signature_texts.h"

#include <QFile>
#include <QTimer>
#include <cstring>

namespace tastoria {

UpdaterProgram::UpdaterProgram(Setup setup) : m_setup(std::move(setup)) {}

UpdaterProgram::~UpdaterProgram() = default;

bool UpdaterProgram::start(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        tellUser(nullptr, QMessageBox::Warning, tr("警告"), tr("本程序不支持单独运行！"));
        return false;
    }
    // Only the first argument names the lock. m_lock stays a member so the lock is held until the
    // updater is destroyed.
    m_lock = std::make_unique<NamedLock>(updaterLockName(arguments.front()), m_setup.lockFolder);
    // When another holder keeps the lock longer than kLockWait (100 ms), this updater ends without
    // a message.
    if (!m_lock->acquire(kLockWait)) {
        return false;
    }
    m_window = std::make_unique<UpdaterWindow>();
    // Connected before show(), so an activation caused by the first show still reaches
    // firstActivation.
    connect(m_window.get(), &UpdaterWindow::firstActivated, this, &UpdaterProgram::firstActivation);
    m_window->show();
    return true;
}

void UpdaterProgram::firstActivation() {
    // The pause keeps the window alive and animating before any file is touched.
    QTimer::singleShot(m_setup.pause, this, &UpdaterProgram::update);
}

void UpdaterProgram::update() {
    m_outcome = applyUpdate(m_setup.folders);
    const QString text = outcomeText(m_outcome);
    m_window->showOutcome(text);
    // Only Updated is written as success, so NoArchive, Refused and Failed all leave a note saying
    // nothing was updated.
    UpdateNote{m_outcome.result == UpdateOutcome::Result::Updated, toGbk(text)}.write(
        m_setup.folders.data);
    QTimer::singleShot(m_setup.settle, this, &UpdaterProgram::restartMainProgram);
}

void UpdaterProgram::restartMainProgram() {
    const std::string program = mainProgramPath(m_setup.folders.program);
    // An empty startProgram counts as a failed start. The warning then repeats the outcome,
    // because the window ends with finished().
    if (!m_setup.startProgram || !m_setup.startProgram(program)) {
        tellUser(m_window.get(), QMessageBox::Warning, tr("警告"),
                 tr("无法启动 %1，请手动启动 Tastoria。").arg(QFile::decodeName(program.c_str())) +
                     QStringLiteral("\n") + outcomeText(m_outcome));
    }
    // Emitted whether or not the start succeeded.
    emit finished();
}

QString UpdaterProgram::outcomeText(const UpdateOutcome& outcome) {
    switch (outcome.result) {
    case UpdateOutcome::Result::Updated:
        return tr("更新完成，新版本的文件都已就位。");
    case UpdateOutcome::Result::NoArchive:
        return tr("没有找到更新文件，程序没有任何改动。");
    case UpdateOutcome::Result::Refused:
        return tr("更新被拒绝，程序没有任何改动：%1").arg(signatureRefusalText(outcome.signature));
    case UpdateOutcome::Result::Failed:
        // Only Failed reaches the unpack report below; the other results return above.
        break;
    }
    const UnpackReport& report = outcome.unpack;
    const QString entry = QString::fromStdString(report.failedEntry);
    const QString error =
        report.error != 0 ? QString::fromLocal8Bit(std::strerror(report.error)) : QString();
    QString reason;
    switch (report.failure) {
    // None is worded like a damaged archive, naming the entry when the report has one.
    case UnpackFailure::None:
    case UnpackFailure::DamagedArchive:
        reason =
            entry.isEmpty() ? tr("更新文件已损坏。") : tr("更新文件中的 %1 已损坏。").arg(entry);
        break;
    case UnpackFailure::CannotStage:
        reason = tr("无法在程序文件夹中写入更新文件（%1）。").arg(error);
        break;
    case UnpackFailure::LinkInTheWay:
        reason = tr("程序文件夹中有符号链接挡在 %1 的路径上，更新不经过链接写入。").arg(entry);
        break;
    case UnpackFailure::PathBlocked:
        reason = tr("程序文件夹中已有的文件或文件夹挡住了 %1。").arg(entry);
        break;
    case UnpackFailure::CannotMove:
        reason = tr("无法把 %1 放到位（%2）。").arg(entry, error);
        break;
    }
    // unchanged means every original was restored; otherwise keptFolder holds the originals that
    // could not be put back.
    if (report.unchanged) {
        return tr("更新没有完成，原来的文件都已恢复：%1").arg(reason);
    }
    return tr("更新没有完成，有些原来的文件无法恢复，它们保存在 %1：%2")
        .arg(QFile::decodeName(report.keptFolder.c_str()), reason);
}

} // namespace tastoria
