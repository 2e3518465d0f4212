#include "app/app_state.h"
#include "app/paths.h"
#include "ui/interface_look.h"
#include "ui/main_program.h"

#include <QApplication>
#include <QIcon>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tastoria"));
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(tastoria::resourcesDirectory() + "/icons/tastoria.png")));
    tastoria::applyInterfaceLook(app);

    // QApplication has taken its own options out of argv; the rest is the program's command line,
    // kept as the bytes the system gave.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tastoria::MainProgram program(tastoria::AppState::forProgram(std::move(arguments)));
    program.show();
    return QApplication::exec();
}
