#include "ui/frame/interface_language.h"

#include "app/interface_language_setting.h"
#include "base/paths.h"
#include "ui/frame/qt_translations.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <QTreeView>

namespace tastoria {
namespace {

QString& currentCode() {
    static QString code = QString::fromLatin1(kSourceLanguage);
    return code;
}

QLocale& currentLocale() {
    static QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

QLocale localeOf(const QString& code) {
    return code == QLatin1String(kSourceLanguage) ? QLocale(QLocale::Chinese, QLocale::China)
                                                  : QLocale(code);
}

// The columns of Qt's file model: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the desktop's locale whatever the program's is; the
// detail view of a file dialog shows them through this, in the interface's: a size as "4.9 kB",
// a date as "2024/3/5 14:07".
class LocalFileFacts : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = InterfaceLanguage::fileFact(index);
    }
};

} // namespace

QString InterfaceLanguage::fileFact(const QModelIndex& index) {
    const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
    if (files == nullptr) {
        return index.data().toString();
    }
    switch (index.column()) {
    case kSizeColumn:
        return files->isDir(index) ? QString()
                                   : locale().formattedDataSize(files->size(index), 1,
                                                                QLocale::DataSizeTraditionalFormat);
    case kTypeColumn:
        // A file's type is named in the default locale already; a folder's Qt names in English.
        return files->isDir(index) ? tr("文件夹") : index.data().toString();
    case kDateColumn:
        return locale().toString(files->lastModified(index), QLocale::ShortFormat);
    default:
        return index.data().toString();
    }
}

QString InterfaceLanguage::code() {
    return currentCode();
}

const QLocale& InterfaceLanguage::locale() {
    return currentLocale();
}

QStringList InterfaceLanguage::offered() {
    return QStringList{QString::fromLatin1(kSourceLanguage)} + shippedInterfaceLanguages();
}

QString InterfaceLanguage::nativeName(const QString& code) {
    if (code == QLatin1String(kSourceLanguage)) {
        return QStringLiteral("中文");
    }
    // Qt names English "American English"; the language is what the user looks for.
    if (code == QLatin1String("en")) {
        return QStringLiteral("English");
    }
    const QString name = QLocale(code).nativeLanguageName();
    return name.isEmpty() ? code : name.left(1).toUpper() + name.mid(1);
}

QString InterfaceLanguage::chosen() {
    std::vector<std::string> shipped;
    for (const QString& code : shippedInterfaceLanguages()) {
        shipped.push_back(code.toStdString());
    }
    return QString::fromStdString(chosenInterfaceLanguage(userIniPath(), shipped));
}

InterfaceLanguage::InterfaceLanguage(QApplication& app, const QString& code)
    : m_app(app), m_previousLocale(QLocale()), m_previousCode(currentCode()),
      m_translators(installTranslations(app, code)) {
    currentCode() = code;
    currentLocale() = localeOf(code);
    QLocale::setDefault(locale());
    m_app.installEventFilter(this);
}

InterfaceLanguage::~InterfaceLanguage() {
    m_app.removeEventFilter(this);
    currentCode() = m_previousCode;
    currentLocale() = localeOf(m_previousCode);
    QLocale::setDefault(m_previousLocale);
    for (QTranslator* translator : m_translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

bool InterfaceLanguage::hasQtTranslation() const {
    if (currentCode().startsWith(QStringLiteral("en"))) {
        return true;
    }
    for (const QTranslator* translator : m_translators) {
        if (translator->filePath().contains(QStringLiteral("qtbase_"))) {
            return true;
        }
    }
    return false;
}

// A file dialog is dressed as it shows, when Qt has made its views; one drawn by the desktop
// (not by Qt's widgets) has none to dress.
bool InterfaceLanguage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            speakInterfaceLanguage(*dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}

void InterfaceLanguage::speakInterfaceLanguage(QFileDialog& dialog) {
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QString name = QStringLiteral("localFileFacts");
    if (details == nullptr || details->findChild<QObject*>(name) != nullptr) {
        return;
    }
    auto* facts = new LocalFileFacts(details);
    facts->setObjectName(name);
    // The facts as wide as they are, the names in the rest: every column stays in view.
    QHeaderView* titles = details->header();
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = kSizeColumn; column <= kDateColumn; ++column) {
        details->setItemDelegateForColumn(column, facts);
        titles->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace tastoria
