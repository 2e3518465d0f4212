#include "ui/library/trash_disposal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace tastoria {
namespace {

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The user's trash folders, made when missing (mode 0700, private to the user, as the desktop
// trash convention has them).
bool homeTrashReady() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        return false;
    }
    const QString trash = data + QStringLiteral("/Trash");
    for (const QString& folder :
         {trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        if (!QDir().mkpath(folder)) {
            return false;
        }
    }
    return QFile::setPermissions(trash, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner) ||
           QFileInfo(trash).isDir();
}

// A trashed file's new place must lie in a folder named "files" of a trash ("Trash" or
// ".Trash-<uid>" / ".Trash/<uid>" on another volume), given as an absolute path.
bool isInATrash(const QString& where) {
    return QDir::isAbsolutePath(where) && where.contains(QStringLiteral("/files/")) &&
           where.contains(QStringLiteral("Trash"));
}

} // namespace

bool TrashDisposal::dispose(const std::string& path) {
    if (!exists(path)) {
        return false;
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (homeTrashReady()) {
        QString where;
        if (QFile::moveToTrash(name, &where)) {
            if (isInATrash(where)) {
                return true;
            }
            QFile::rename(where, name);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !exists(path);
}

} // namespace tastoria
