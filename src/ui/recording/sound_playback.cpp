/*
 * Finds the first desktop player on the PATH, in the order of kPlayers, and runs it as a child
 * process on the file with its output and errors discarded. Each play() first stops and deletes
 * the previous process, so at most one player runs at a time, and the destructor stops the last
 * one.
 */
#include "ui/recording/sound_playback.h"

#include <QProcess>
#include <QStandardPaths>

namespace tastoria {

namespace {

struct Player {
    const char* program;
    const char* package; // the Debian package that brings it
};

constexpr Player kPlayers[] = {
    {"pw-play", "pipewire-bin"}, {"paplay", "pulseaudio-utils"}, {"aplay", "alsa-utils"}};

} // namespace

DesktopSoundPlayback::DesktopSoundPlayback(QObject* parent) : QObject(parent) {}

DesktopSoundPlayback::~DesktopSoundPlayback() {
    stop();
}

// Tries kPlayers in order and returns the full path of the first one found, so pw-play wins over
// paplay and aplay when several are installed.
QString DesktopSoundPlayback::playerProgram() {
    for (const Player& player : kPlayers) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(player.program));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

QString DesktopSoundPlayback::playerPackages() {
    QStringList packages;
    for (const Player& player : kPlayers) {
        packages.append(
            tr("%1（%2）").arg(QLatin1String(player.package), QLatin1String(player.program)));
    }
    return packages.join(tr("、"));
}

bool DesktopSoundPlayback::play(const QString& path) {
    // Stopping comes before the search, so a play() that finds no player still ends what was
    // playing.
    stop();
    const QString program = playerProgram();
    if (program.isEmpty()) {
        return false;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments({path});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start();
    return true;
}

// Kills a running player, waits up to one second for it to end, then deletes the QProcess and
// clears m_process, so a second stop(), or the one in the destructor, returns at once.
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
