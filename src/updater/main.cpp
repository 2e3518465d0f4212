// tastoria-update: applies a downloaded update archive over the program directory and starts
// Tastoria again. Tastoria starts it with its main window's caption as arguments; by hand it
// only says that it does not run by itself.
#include "base/paths.h"
#include "ui/frame/interface_language.h"
#include "ui/skin/interface_look.h"
#include "updater/updater_program.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // QApplication has taken its own options out of argv; the rest are the program's arguments.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication::setApplicationName(QStringLiteral("Tastoria"));
    tastoria::applyInterfaceLook(app);
    // The updater speaks the language the program was left in.
    const tastoria::InterfaceLanguage language(app, tastoria::InterfaceLanguage::chosen());

    tastoria::UpdaterProgram::Setup setup;
    setup.folders = {tastoria::programDirectory(), tastoria::dataDirectory()};
    setup.startProgram = [](const std::string& program) {
        return QProcess::startDetached(QFile::decodeName(program.c_str()), {});
    };
    tastoria::UpdaterProgram program(std::move(setup));
    if (!program.start(arguments)) {
        return 0;
    }
    QObject::connect(&program, &tastoria::UpdaterProgram::finished, &app,
                     [] { QCoreApplication::exit(0); });
    QApplication::exec();
    return 0;
}
