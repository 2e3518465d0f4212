/*
 * Connects the menu item to openWindow, which builds a new CleanupWindow over the main window on
 * each call, so its text and settings last only one use.
 */
#include "ui/score/cleanup_command.h"

#include "ui/frame/main_window.h"
#include "ui/score/cleanup_window.h"

#include <QAction>

namespace tastoria {

CleanupCommand::CleanupCommand(MainWindow& window) : m_window(window) {
    connect(window.menus().action(QStringLiteral("T&.选项"), QStringLiteral("&D.曲谱去乱码")),
            &QAction::triggered, this, &CleanupCommand::openWindow);
}

void CleanupCommand::openWindow() {
    CleanupWindow window(&m_window);
    window.exec();
}

} // namespace tastoria
