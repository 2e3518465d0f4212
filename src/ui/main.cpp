#include "app/app_state.h"
#include "app/single_instance.h"
#include "base/paths.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/interface_language.h"
#include "ui/frame/main_program.h"
#include "ui/frame/main_window.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string workingDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // QApplication has taken its own options out of argv; the rest is the program's command line,
    // kept as the bytes the system gave.
    std::vector<std::string> arguments(argv + 1, argv + argc);

    // One Tastoria per user. A later start hands its score (or only its wish to see the window)
    // to the running one, waits for the acknowledgement and ends, before anything of it is built.
    auto instance = std::make_unique<tastoria::SingleInstance>(
        tastoria::toGbk(tastoria::MainWindow::baseCaptionText()));
    if (!instance->becomeFirstOrHandOver(
            tastoria::SingleInstance::requestFor(arguments, workingDirectory()))) {
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tastoria"));
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(tastoria::resourcesDirectory() + "/icons/tastoria.png")));
    // The window hides in the tray and dialogs may outlive its visibility: only shutdown ends the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    tastoria::applyInterfaceLook(app);
    // The language saved in User.ini, or at a first start the desktop's. The single-instance lock
    // above is named by the caption's own text, which stays the same in every language.
    const tastoria::InterfaceLanguage language(app, tastoria::InterfaceLanguage::chosen());

    tastoria::MainProgram program(tastoria::AppState::forProgram(std::move(arguments)),
                                  std::move(instance));
    QObject::connect(&program, &tastoria::MainProgram::ended, &app, [](bool workersStopped) {
        if (!workersStopped) {
            // A worker still runs: destroying the objects it uses would crash or hang.
            std::_Exit(0);
        }
        QCoreApplication::exit(0);
    });
    program.show();
    return QApplication::exec();
}
