/*
 * Finds and installs the translation files for a language code. Each candidate is loaded into a
 * translator owned by the application, and its folders are tried in order until one file both
 * loads and installs.
 */
#include "ui/frame/qt_translations.h"

#include "app/interface_language_setting.h"
#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace tastoria {
namespace {

QTranslator* installFirstFound(QCoreApplication& app, const QString& name,
                               const QStringList& folders) {
    // Owned by the application: translations stay installed for its whole life.
    auto* translator = new QTranslator(&app);
    // The first folder whose file loads and installs wins, and later folders are not tried.
    for (const QString& folder : folders) {
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            return translator;
        }
    }
    // When no folder gives a usable file, the translator is deleted, so nothing of it stays
    // attached to app.
    delete translator;
    return nullptr;
}

} // namespace

QString interfaceTranslationsFolder() {
    return QString::fromStdString(resourcesDirectory() + "/translations");
}

QStringList shippedInterfaceLanguages() {
    QStringList codes;
    const QDir folder(interfaceTranslationsFolder());
    const QString prefix = QStringLiteral("tastoria_");
    for (const QString& file :
         folder.entryList({QStringLiteral("tastoria_*.qm")}, QDir::Files, QDir::Name)) {
        // For example, tastoria_en.qm loses the 9-character prefix and the 3-character ".qm",
        // which leaves "en".
        codes.append(file.mid(prefix.size()).chopped(3));
    }
    return codes;
}

QList<QTranslator*> installTranslations(QCoreApplication& app, const QString& code) {
    QList<QTranslator*> installed;
    const QString ours = interfaceTranslationsFolder();
    if (code != QLatin1String(kSourceLanguage)) {
        if (QTranslator* own = installFirstFound(app, QStringLiteral("tastoria_") + code, {ours})) {
            installed.append(own);
        }
    }
    // A code starting with "en", such as "en" or "en_GB", installs no Qt file. Any other code
    // searches Qt's own translations folder before the program's.
    if (!code.startsWith(QStringLiteral("en"))) {
        const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath), ours};
        if (QTranslator* qt = installFirstFound(app, QStringLiteral("qtbase_") + code, folders)) {
            installed.append(qt);
        }
    }
    return installed;
}

} // namespace tastoria
