#pragma once

#include "app/named_lock.h"
#include "updater/update_steps.h"
#include "updater/updater_window.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The updater program: started by Tastoria with its main window's caption as arguments after an
// update archive has been downloaded and checked. It shows its window, waits a second with the
// window alive (Tastoria ends meanwhile), checks the archive against its signature again and
// applies it all or nothing (see applyUpdate), shows what happened and leaves it as an
// UpdateNote for the program, waits a moment, starts Tastoria again without arguments (the new
// one, or the old one when nothing was changed) and ends. A Tastoria that cannot be started is
// told in a message box. Its exit code is 0 on every path.
//
// Without arguments it only says that it does not run by itself. A second updater started with
// the same first argument while one runs ends at once, silently: the per-user lock named after
// that argument stands for the named mutex.
class UpdaterProgram : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kLockWait{100};

    struct Setup {
        UpdaterFolders folders;
        // Starts a program without waiting for it; false when it cannot be started.
        std::function<bool(const std::string& program)> startProgram;
        std::string lockFolder;                // empty: the private runtime folder
        std::chrono::milliseconds pause{1000}; // before unpacking
        std::chrono::milliseconds settle{100}; // before starting Tastoria
    };

    explicit UpdaterProgram(Setup setup);
    ~UpdaterProgram() override;

    // The window's creation. False when the program is to end at once: no argument (after the
    // message box) or the lock held by another updater. Otherwise the window is shown, the work
    // follows its first activation, and finished() ends the program.
    bool start(const std::vector<std::string>& arguments);

    UpdaterWindow* window() { return m_window.get(); }
    const UpdateOutcome& outcome() const { return m_outcome; }

    // What happened, for the user (translated; the source texts are Chinese).
    static QString outcomeText(const UpdateOutcome& outcome);

signals:
    void finished();

private:
    void firstActivation();
    void update();
    void restartMainProgram();

    Setup m_setup;
    std::unique_ptr<NamedLock> m_lock;
    std::unique_ptr<UpdaterWindow> m_window;
    UpdateOutcome m_outcome;
};

} // namespace tastoria
