#pragma once

class QCoreApplication;
class QTranslator;

namespace tastoria {

// Makes Qt's own texts (file, font and colour dialogs, message-box buttons, the input box, the
// editors' context menus) Chinese, as the program's own captions are, whatever the desktop's
// locale: loads Qt's "qtbase_zh_CN" translation from Qt's translations folder, or from the
// program's resources/translations folder beside it. Returns the installed translator, owned by
// app; nullptr when neither folder has it (Qt then speaks English and nothing else changes).
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace tastoria
