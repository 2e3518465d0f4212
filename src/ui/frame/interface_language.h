#pragma once

#include <QList>
#include <QLocale>
#include <QObject>

class QApplication;
class QModelIndex;
class QFileDialog;
class QTranslator;

namespace tastoria {

// The language of the program's interface while it lives: Chinese, the language the interface
// is written in, or a shipped translation ("en"), for what Qt itself shows as well, whatever the
// desktop's locale. Qt's own texts (the file, font and colour dialogs, the message-box buttons,
// the input box, the editors' context menus) speak it where Qt's translation is installed (see
// installTranslations), the default locale is the language's, and every file dialog shows its
// files' dates and sizes in that locale, with columns as wide as what they show. Destroying it
// puts back what was there before. GUI thread; one at a time.
class InterfaceLanguage : public QObject {
    Q_OBJECT

public:
    // The language in force ("zh_CN" when none is made) and its locale.
    static QString code();
    static const QLocale& locale();
    // What a file dialog's detail view shows in the cell at index of Qt's file model: sizes
    // ("4.9 kB") and dates ("2024/3/5 14:07") in the interface's locale, a folder's type as
    // "文件夹" (in the interface's language), anything else as the model has it.
    static QString fileFact(const QModelIndex& index);

    // The languages the settings window offers: the source language first, then the shipped
    // translations. Each is named in its own language ("中文", "English"), so a user finds theirs
    // whatever the interface speaks now.
    static QStringList offered();
    static QString nativeName(const QString& code);

    // The language saved in User.ini, or at a first start the desktop's (kept from then on).
    static QString chosen();

    explicit InterfaceLanguage(QApplication& app, const QString& code = QStringLiteral("zh_CN"));
    ~InterfaceLanguage() override;

    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // False when Qt's translation for a language other than English is not installed (Qt's own
    // texts are then English).
    bool hasQtTranslation() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void speakInterfaceLanguage(QFileDialog& dialog);

    QApplication& m_app;
    QLocale m_previousLocale;
    QString m_previousCode;
    QList<QTranslator*> m_translators;
};

} // namespace tastoria
