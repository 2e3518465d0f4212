/*
 * Saves the score box to its file through a single-shot timer that every text, cursor or selection
 * change restarts. A burst of typing therefore ends in one write, kWriteDelayMs after the last
 * change, and flush writes a waiting change at once. restore reads the file back while m_restoring
 * is set, so the box's own signals start no timer during it.
 */
#include "ui/score/score_box_keeper.h"

#include "text/file_bytes.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace tastoria {
namespace {

// The first-line prefix, trailing space included, checked before the two numbers are read.
constexpr std::string_view kSelectionWord = "selection ";

} // namespace

ScoreBoxKeeper::ScoreBoxKeeper(QPlainTextEdit& box, std::string path)
    : QObject(&box), m_box(box), m_path(std::move(path)) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kWriteDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &ScoreBoxKeeper::write);
    connect(&box, &QPlainTextEdit::textChanged, this, &ScoreBoxKeeper::changed);
    connect(&box, &QPlainTextEdit::cursorPositionChanged, this, &ScoreBoxKeeper::changed);
    connect(&box, &QPlainTextEdit::selectionChanged, this, &ScoreBoxKeeper::changed);
}

bool ScoreBoxKeeper::restore() {
    const std::optional<std::string> bytes = readFileBytes(m_path);
    if (!bytes || !bytes->starts_with(kSelectionWord)) {
        return false;
    }
    // The header must end in '\n': a file holding only the header line, unterminated, is refused.
    const std::size_t lineEnd = bytes->find('\n');
    if (lineEnd == std::string::npos) {
        return false;
    }
    const QStringList numbers =
        QString::fromUtf8(bytes->data() + kSelectionWord.size(),
                          static_cast<qsizetype>(lineEnd - kSelectionWord.size()))
            .split(u' ');
    bool anchorRead = false;
    bool positionRead = false;
    const int anchor = numbers.value(0).toInt(&anchorRead);
    const int position = numbers.value(1).toInt(&positionRead);
    // "selection 5 12" gives ["5", "12"]; a doubled space, as in "5  12", gives ["5", "", "12"],
    // three items, and the file is refused.
    if (numbers.size() != 2 || !anchorRead || !positionRead) {
        return false;
    }
    m_restoring = true;
    m_box.setPlainText(QString::fromUtf8(bytes->data() + lineEnd + 1,
                                         static_cast<qsizetype>(bytes->size() - lineEnd - 1)));
    // A file changed by hand may name places past the text's end.
    QTextCursor cursor(m_box.document());
    // characterCount includes the document's closing paragraph separator, so the last cursor
    // position is one less: for "ab", 3 - 1 = 2.
    const int end = static_cast<int>(m_box.document()->characterCount()) - 1;
    cursor.setPosition(std::clamp(anchor, 0, end));
    cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    m_box.setTextCursor(cursor);
    m_restoring = false;
    // Leaves no write pending, so a restore never rewrites the file by itself.
    m_delay.stop();
    return true;
}

void ScoreBoxKeeper::flush() {
    if (m_delay.isActive()) {
        m_delay.stop();
        write();
    }
}

void ScoreBoxKeeper::changed() {
    if (!m_restoring) {
        m_delay.start();
    }
}

void ScoreBoxKeeper::write() {
    const QTextCursor cursor = m_box.textCursor();
    // toPlainText gives '\n' line ends and toStdString UTF-8, matching the file's stated form.
    const std::string text = m_box.toPlainText().toStdString();
    std::string bytes = std::string(kSelectionWord) + std::to_string(cursor.anchor()) + " " +
                        std::to_string(cursor.position()) + "\n" + text;
    // A write that fails (a full disk) is tried again at the next change; nothing else depends
    // on it.
    writeFileAtomically(m_path, bytes);
}

} // namespace tastoria
