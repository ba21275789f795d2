#include "browser/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace vex {
namespace {

// The nearest folder at or above `path` that exists may take new entries:
// the trash folders below it can be made.
bool CanMakeBelow(const QString& path)
{
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return false;
        folder = parent;
    }
    const QFileInfo info(folder);
    return info.isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool UsableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// A volume's shared trash is a real folder with the sticky bit.
bool SharedTrash(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

bool VolumeTrashUsable(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString base = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
    const QString shared = base + QStringLiteral(".Trash");
    if (SharedTrash(shared)) {
        const QString own = shared + QLatin1Char('/') + uid;
        if (QFileInfo::exists(own) ? UsableFolder(own) : UsableFolder(shared)) return true;
    }
    const QString single = base + QStringLiteral(".Trash-") + uid;
    if (QFileInfo::exists(single)) return UsableFolder(single);
    return UsableFolder(top);
}

} // namespace

namespace {

// The home trash that takes `path`, or empty when the file lies on another
// volume than the user's data folder (a move there would be a copy) or
// there is no data folder.
QString HomeTrashFor(const QString& folder)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return QString();
    QString existing = QDir::cleanPath(data);
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing) existing = QFileInfo(existing).path();
    if (QStorageInfo(existing).rootPath() != QStorageInfo(folder).rootPath()) return QString();
    return data + QStringLiteral("/Trash");
}

bool OnHomeVolume(const QString& folder)
{
    const QString volume = QStorageInfo(folder).rootPath();
    return volume.isEmpty() || volume == QStorageInfo(QDir::homePath()).rootPath();
}

} // namespace

bool CanMoveToTrashFrom(const QString& folder)
{
    const QString dir = QFileInfo(QDir::cleanPath(folder)).absoluteFilePath();
    // A file leaves its folder: that folder must allow it.
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) != 0) return false;
    if (!OnHomeVolume(dir) && VolumeTrashUsable(QStorageInfo(dir).rootPath())) return true;
    const QString trash = HomeTrashFor(dir);
    return !trash.isEmpty() && CanMakeBelow(trash + QStringLiteral("/files")) &&
           CanMakeBelow(trash + QStringLiteral("/info"));
}

bool CanMoveToTrash(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) return false;
    return CanMoveToTrashFrom(file.absolutePath());
}

bool MoveToTrash(const QString& path)
{
    if (!CanMoveToTrash(path)) return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (OnHomeVolume(folder) || !VolumeTrashUsable(QStorageInfo(folder).rootPath())) {
        // Qt makes only the last folder of the home trash and, when that
        // fails, files the entry under the current folder: the folders are
        // made here first, as file managers do.
        const QString trash = HomeTrashFor(folder);
        if (trash.isEmpty() || !QDir().mkpath(trash + QStringLiteral("/files")) ||
            !QDir().mkpath(trash + QStringLiteral("/info")))
            return false;
    }
    return QFile::moveToTrash(path);
}

} // namespace vex
