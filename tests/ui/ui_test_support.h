#pragma once

#include "ui/keyboard/piano_strip_view.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <array>
#include <vector>

namespace tastoria::test {

// The one QApplication of the test program, made on first use with the program's look.
// It lives until the process ends (destroying it during static destruction is unsafe).
inline QApplication& testApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        applyInterfaceLook(*made);
        return made;
    }();
    return *app;
}

// The 92 keys of the strip as the keyboard engine lays them out from the template key
// (12 × 70 at -12,-1): white key i (1..54) at -12 + 11 i, black keys 10 × 40 at fixed places.
inline std::vector<StripKey> designStripKeys() {
    static constexpr std::array<int, 38> blackLefts = {
        6,   28,  39,  61,  72,  83,  105, 116, 138, 149, 160, 182, 193,
        215, 226, 237, 259, 270, 292, 303, 314, 336, 347, 369, 380, 391,
        413, 424, 446, 457, 468, 490, 501, 523, 534, 545, 567, 578};
    std::vector<StripKey> keys;
    std::vector<int> blackNotes;
    int white = 0;
    for (int note = 21; note <= 112; ++note) {
        const int pitchClass = note % 12;
        const bool black = pitchClass == 1 || pitchClass == 3 || pitchClass == 6 ||
                           pitchClass == 8 || pitchClass == 10;
        if (black) {
            blackNotes.push_back(note);
            continue;
        }
        ++white;
        keys.push_back({note, QRect(-12 + 11 * white, -1, 12, 70), false});
    }
    for (std::size_t i = 0; i < blackNotes.size(); ++i) {
        keys.push_back({blackNotes[i], QRect(blackLefts[i], -1, 10, 40), true});
    }
    return keys;
}

// Delivers one mouse event to widget at pos (widget coordinates), with the buttons held after it.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    const QPointF local(pos);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left-button press, moves with the button held, and the release at the last point.
inline void dragWithLeftButton(QWidget* widget, const std::vector<QPoint>& path) {
    sendMouse(widget, QEvent::MouseButtonPress, path.front(), Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < path.size(); ++i) {
        sendMouse(widget, QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton);
}

// Chooses path in an open file dialog as a user types it into the name box, and accepts.
// selectFile() leaves the name box alone while it has the focus, which it takes as the dialog is
// activated: an answer that came after the activation (a busy machine) accepted nothing.
inline void acceptFileDialog(QFileDialog* dialog, const QString& path) {
    dialog->selectFile(path);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(path);
    }
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace tastoria::test
