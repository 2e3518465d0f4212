#pragma once

#include <QLocale>
#include <QObject>

class QApplication;
class QModelIndex;
class QFileDialog;
class QTranslator;

namespace tastoria {

// The language of the program's interface, Chinese, for what Qt itself shows as well, whatever
// the desktop's locale: while it lives, Qt's own texts (the file, font and colour dialogs, the
// message-box buttons, the input box, the editors' context menus) are Chinese where Qt's
// translation is installed (see installQtTranslations), the default locale is Chinese, and every
// file dialog shows its files' dates and sizes in that locale, with columns as wide as what they
// show. Destroying it puts back what was there before. GUI thread.
class InterfaceLanguage : public QObject {
    Q_OBJECT

public:
    static const QLocale& locale();
    // What a file dialog's detail view shows in the cell at index of Qt's file model: sizes
    // ("4.9 kB") and dates ("2024/3/5 14:07") in the interface's locale, a folder's type as
    // "文件夹", anything else as the model has it.
    static QString fileFact(const QModelIndex& index);

    explicit InterfaceLanguage(QApplication& app);
    ~InterfaceLanguage() override;

    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // False when Qt's Chinese translation is not installed (Qt's own texts are then English).
    bool hasQtTranslation() const { return m_translator != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void speakInterfaceLanguage(QFileDialog& dialog);

    QApplication& m_app;
    QLocale m_previousLocale;
    QTranslator* m_translator;
};

} // namespace tastoria
