#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace tastoria {

// The folder of the interface's translations (tastoria_<code>.qm): resources/translations.
QString interfaceTranslationsFolder();

// The codes of the interface's shipped translations ("en"), from the .qm files of that folder,
// sorted. The source language, Chinese, is not among them: it needs none.
QStringList shippedInterfaceLanguages();

// Installs the translations of the language code: the interface's own (tastoria_<code>.qm) and
// Qt's for its standard dialogs, message-box buttons, input box and editors' context menus
// (qtbase_<code>, from Qt's translations folder or the program's resources/translations). For
// the source language "zh_CN" that is Qt's Chinese only; Qt's own texts are English already.
// Returns the installed translators, owned by app; a translation that is missing is skipped
// (its texts then stay in the source language: Chinese for ours, English for Qt's).
QList<QTranslator*> installTranslations(QCoreApplication& app, const QString& code);

} // namespace tastoria
