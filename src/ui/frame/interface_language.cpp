#include "ui/frame/interface_language.h"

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
        return files->isDir(index) ? QStringLiteral("文件夹") : index.data().toString();
    case kDateColumn:
        return locale().toString(files->lastModified(index), QLocale::ShortFormat);
    default:
        return index.data().toString();
    }
}

const QLocale& InterfaceLanguage::locale() {
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese;
}

InterfaceLanguage::InterfaceLanguage(QApplication& app)
    : m_app(app), m_previousLocale(QLocale()), m_translator(installQtTranslations(app)) {
    QLocale::setDefault(locale());
    m_app.installEventFilter(this);
}

InterfaceLanguage::~InterfaceLanguage() {
    m_app.removeEventFilter(this);
    QLocale::setDefault(m_previousLocale);
    if (m_translator != nullptr) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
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
