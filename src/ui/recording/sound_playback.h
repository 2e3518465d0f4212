#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace tastoria {

// Plays a WAVE file in the background, the way the recording window listens to a recording:
// play() returns at once and replaces what was playing; stop() ends it. GUI thread.
class SoundPlayback {
public:
    virtual ~SoundPlayback() = default;
    // False, with nothing playing, when there is no way to play here.
    virtual bool play(const QString& path) = 0;
    virtual void stop() = 0;
};

// Playback through the desktop's sound: the first of the desktop's own players found on the
// PATH (PipeWire's pw-play, PulseAudio's paplay, ALSA's aplay) plays the file; without any of
// them play() returns false.
class DesktopSoundPlayback : public QObject, public SoundPlayback {
    Q_OBJECT

public:
    explicit DesktopSoundPlayback(QObject* parent = nullptr);
    ~DesktopSoundPlayback() override;

    bool play(const QString& path) override;
    void stop() override;

    // The player program that play() starts; empty when there is none.
    static QString playerProgram();
    // The Debian packages that bring one, each with its player, in the order they are tried:
    // "pipewire-bin（pw-play）、pulseaudio-utils（paplay）、alsa-utils（aplay）".
    static QString playerPackages();

private:
    QProcess* m_process = nullptr;
};

} // namespace tastoria
