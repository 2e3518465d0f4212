#include "app/paths.h"
#include "ui/interface_look.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tastoria"));
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(tastoria::resourcesDirectory() + "/icons/tastoria.png")));
    tastoria::applyInterfaceLook(app);

    tastoria::MainWindow window;
    window.show();
    return QApplication::exec();
}
