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
    const QString shared = top + QStringLiteral("/.Trash");
    if (SharedTrash(shared)) {
        const QString own = shared + QLatin1Char('/') + uid;
        if (QFileInfo::exists(own) ? UsableFolder(own) : UsableFolder(shared)) return true;
    }
    const QString single = top + QStringLiteral("/.Trash-") + uid;
    if (QFileInfo::exists(single)) return UsableFolder(single);
    return UsableFolder(top);
}

} // namespace

bool CanMoveToTrash(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) return false;
    // The file leaves its folder: that folder must allow it.
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) != 0) return false;
    const QString volume = QStorageInfo(file.absolutePath()).rootPath();
    const QString home = QStorageInfo(QDir::homePath()).rootPath();
    if (!volume.isEmpty() && volume != home) {
        const QString top = volume == QLatin1String("/") ? QString() : volume;
        if (VolumeTrashUsable(top.isEmpty() ? QStringLiteral("/") : top)) return true;
    }
    // The home trash takes only files of its own volume: a move across
    // volumes would be a copy.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QStorageInfo(QFileInfo(data).exists() ? data : QDir::homePath()).rootPath() != volume)
        return false;
    return CanMakeBelow(data + QStringLiteral("/Trash/files")) && CanMakeBelow(data + QStringLiteral("/Trash/info"));
}

bool MoveToTrash(const QString& path)
{
    return QFile::moveToTrash(path);
}

} // namespace vex
