#include "ui/frame/interface_language.h"

#include "ui/frame/qt_translations.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTranslator>
#include <QTreeView>

namespace tastoria {
namespace {

// The columns of Qt's file model: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the desktop's locale whatever the program's is; this
// writes them in the interface's: a size as "4.9 KB", a date as "2024/3/5 14:07".
class LocalFileFacts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex source = mapToSource(index);
        if (role != Qt::DisplayRole || files == nullptr || files->isDir(source)) {
            return QIdentityProxyModel::data(index, role);
        }
        const QLocale& locale = InterfaceLanguage::locale();
        if (index.column() == kSizeColumn) {
            return locale.formattedDataSize(files->size(source), 1,
                                            QLocale::DataSizeTraditionalFormat);
        }
        if (index.column() == kDateColumn) {
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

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
    if (dialog.proxyModel() != nullptr || dialog.findChild<QTreeView*>() == nullptr) {
        return;
    }
    dialog.setProxyModel(new LocalFileFacts(&dialog));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int column = kSizeColumn; column <= kDateColumn; ++column) {
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

} // namespace tastoria
