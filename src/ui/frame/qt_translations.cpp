#include "ui/frame/qt_translations.h"

#include "base/paths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace tastoria {

QTranslator* installQtTranslations(QCoreApplication& app) {
    // Owned by the application: translations stay installed for its whole life.
    auto* translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_zh_CN");
    const QString folders[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QString::fromStdString(resourcesDirectory() + "/translations"),
    };
    for (const QString& folder : folders) {
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

} // namespace tastoria
