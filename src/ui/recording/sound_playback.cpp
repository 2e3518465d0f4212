#include "ui/recording/sound_playback.h"

#include <QProcess>
#include <QStandardPaths>

namespace tastoria {

DesktopSoundPlayback::DesktopSoundPlayback(QObject* parent) : QObject(parent) {}

DesktopSoundPlayback::~DesktopSoundPlayback() {
    stop();
}

QString DesktopSoundPlayback::playerProgram() {
    for (const char* name : {"pw-play", "paplay", "aplay"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

void DesktopSoundPlayback::play(const QString& path) {
    stop();
    const QString program = playerProgram();
    if (program.isEmpty()) {
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments({path});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start();
}

void DesktopSoundPlayback::stop() {
    if (m_process == nullptr) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    delete m_process;
    m_process = nullptr;
}

} // namespace tastoria
