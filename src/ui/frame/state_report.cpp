/*
 * Builds the report from the main window's widgets each time it is written and stores it through
 * QSaveFile. fromEnvironment gives no report when TASTORIA_STATE_FILE is unset or empty.
 * firstActivationDone switches the first line from "pending" to "done" and writes at once.
 */
#include "ui/frame/state_report.h"

#include "ui/frame/main_window.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QComboBox>
#include <QLabel>
#include <QSaveFile>

namespace tastoria {

std::unique_ptr<StateReport> StateReport::fromEnvironment(const MainWindow& window) {
    const QString path = qEnvironmentVariable("TASTORIA_STATE_FILE");
    if (path.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<StateReport>(window, path);
}

StateReport::StateReport(const MainWindow& window, QString path)
    : m_window(window), m_path(std::move(path)) {}

void StateReport::firstActivationDone() {
    m_firstActivationDone = true;
    write();
}

void StateReport::write() {
    QSaveFile file(m_path);
    // A file that cannot be opened is skipped without a word; the next write opens it again.
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(text().toUtf8());
    file.commit();
}

QString StateReport::text() const {
    QStringList lines;
    lines << QStringLiteral("first-activation: %1")
                 .arg(m_firstActivationDone ? QStringLiteral("done") : QStringLiteral("pending"));

    QStringList litLabels;
    // Only keys with a design name are listed, in the order picture.keys() returns them.
    const KeyboardPicture& picture = *m_window.keyboardPicture();
    for (const PictureKey& key : picture.keys()) {
        if (!key.name.isEmpty() && picture.isLit(key.name)) {
            litLabels << key.name;
        }
    }
    lines << QStringLiteral("lit-labels: ") + litLabels.join(QLatin1Char(' '));

    QStringList litStrip;
    const PianoStripView& strip = *m_window.pianoStrip();
    // Notes 0 to 127 are checked in rising order, so the numbers come out sorted.
    for (int note = 0; note < 128; ++note) {
        if (strip.isLit(note)) {
            litStrip << QString::number(note);
        }
    }
    lines << QStringLiteral("lit-strip: ") + litStrip.join(QLatin1Char(' '));

    for (const char* name : {"延音", "八度", "踏板", "标签6", "标签8", "定义"}) {
        const QString label = QString::fromUtf8(name);
        // A label or box the window does not have is left out of the report rather than shown
        // empty.
        if (const auto* widget = m_window.control<QLabel>(label)) {
            lines << label + QStringLiteral(": ") + widget->text();
        }
    }
    for (const char* name : {"设备列表", "乐器列表"}) {
        const QString box = QString::fromUtf8(name);
        if (const auto* widget = m_window.control<QComboBox>(box)) {
            lines << box + QStringLiteral(": ") + QString::number(widget->currentIndex());
        }
    }
    // The lines are joined with '\n' and one more is added at the end, so the file ends with a
    // newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tastoria
