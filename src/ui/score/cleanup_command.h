#pragma once

#include <QObject>

namespace tastoria {

class MainWindow;

// Opens the cleanup window "Tastoria软件曲谱去乱码专用工具" modally from the menu item
// "&D.曲谱去乱码" of "T&.选项". GUI thread.
class CleanupCommand : public QObject {
    Q_OBJECT

public:
    explicit CleanupCommand(MainWindow& window);

    void openWindow();

private:
    MainWindow& m_window;
};

} // namespace tastoria
