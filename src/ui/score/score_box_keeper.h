#pragma once

#include <QObject>
#include <QTimer>
#include <string>

class QPlainTextEdit;

namespace tastoria {

// Keeps the score box's text and selection in a file of the data directory, so that a typed
// score comes back at the next start, after a crash too: the file is written a moment after the
// last change (typing, pasting, a playback's selection), not only at exit.
//
// The file, "ScoreBox.txt", is UTF-8 (the box holds whatever was typed or pasted, which GBK
// might not): a first line "selection ANCHOR POSITION" (character positions of the box's
// cursor) and after it the box's text exactly, with "\n" line ends. It is replaced whole through
// a temporary file. A missing or unreadable file leaves the box as it is.
//
// GUI thread.
class ScoreBoxKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int kWriteDelayMs = 800;

    ScoreBoxKeeper(QPlainTextEdit& box, std::string path);

    // Puts the kept text and selection into the box; false when there is nothing to restore.
    // Changes the box only, and starts no write.
    bool restore();
    // Writes at once when a change waits to be written (at exit).
    void flush();
    // Whether a change waits for its write.
    bool pending() const { return m_delay.isActive(); }

    const std::string& path() const { return m_path; }

private:
    void changed();
    void write();

    QPlainTextEdit& m_box;
    const std::string m_path;
    QTimer m_delay;
    bool m_restoring = false;
};

} // namespace tastoria
