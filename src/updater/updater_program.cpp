#include "updater/updater_program.h"

#include "ui/frame/message_box.h"

#include <QTimer>

namespace tastoria {

UpdaterProgram::UpdaterProgram(Setup setup) : m_setup(std::move(setup)) {}

UpdaterProgram::~UpdaterProgram() = default;

bool UpdaterProgram::start(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        tellUser(nullptr, QMessageBox::Warning, QStringLiteral("警告"),
                 QStringLiteral("本程序不支持单独运行！"));
        return false;
    }
    m_lock = std::make_unique<NamedLock>(updaterLockName(arguments.front()), m_setup.lockFolder);
    if (!m_lock->acquire(kLockWait)) {
        return false;
    }
    m_window = std::make_unique<UpdaterWindow>();
    connect(m_window.get(), &UpdaterWindow::firstActivated, this, &UpdaterProgram::firstActivation);
    m_window->show();
    return true;
}

void UpdaterProgram::firstActivation() {
    QTimer::singleShot(m_setup.pause, this, &UpdaterProgram::update);
}

void UpdaterProgram::update() {
    m_report = applyUpdate(m_setup.folders);
    QTimer::singleShot(m_setup.settle, this, &UpdaterProgram::restartMainProgram);
}

// A main program that cannot be started is not reported: the updater ends all the same.
void UpdaterProgram::restartMainProgram() {
    if (m_setup.startProgram) {
        m_setup.startProgram(mainProgramPath(m_setup.folders.program));
    }
    emit finished();
}

} // namespace tastoria
