#include "browser/DeleteJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QFile>

#include "browser/Trash.h"

namespace vex {

DeleteEntry DescribeForDelete(const QString& name, const QString& path)
{
    DeleteEntry entry;
    entry.name = name;
    entry.path = path;
    const QByteArray local = QFile::encodeName(path);
    struct stat target {};
    struct statx self {};
    // Present as the list sees files (through a link); the link itself is
    // what moves, so that is the one remembered. A freed inode number is
    // soon given to a new file: its birth (or, where the system keeps
    // none, its last change) tells the two apart.
    entry.present = ::stat(local.constData(), &target) == 0 &&
                    ::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | STATX_CTIME,
                            &self) == 0;
    if (entry.present) {
        entry.device = static_cast<uint64_t>(makedev(self.stx_dev_major, self.stx_dev_minor));
        entry.inode = self.stx_ino;
        const struct statx_timestamp& t = (self.stx_mask & STATX_BTIME) ? self.stx_btime : self.stx_ctime;
        entry.stamp = static_cast<uint64_t>(t.tv_sec) * 1000000000u + t.tv_nsec;
    }
    return entry;
}

QString DeleteEntryFile(const DeleteEntry& entry)
{
    const DeleteEntry now = DescribeForDelete(entry.name, entry.path);
    // Gone, or another file under the name than the one the person was
    // asked about: that one has been deleted already.
    if (!now.present || !entry.present || now.device != entry.device || now.inode != entry.inode ||
        now.stamp != entry.stamp)
        return QString("The file, (%1), could not be found.\nIt is possibly because it has been deleted already.")
            .arg(entry.name);
    if (!entry.permanent) {
        // Said to go to the trash: never deleted for good without asking.
        if (!MoveToTrash(entry.path)) return QString("The File, (%1), could not be moved to the trash.").arg(entry.name);
        return QString();
    }
    if (::unlink(QFile::encodeName(entry.path).constData()) != 0) {
        const int err = errno;
        return QString("The File, (%1), could not be deleted.\n(System Error number %2).").arg(entry.name).arg(err);
    }
    return QString();
}

void CDeleteJob::Start(std::vector<DeleteEntry> entries, Remover remover, Callbacks callbacks)
{
    Cancel();
    cancel_.store(false);
    if (!remover) remover = [](const DeleteEntry& entry, const std::atomic<bool>&) { return DeleteEntryFile(entry); };
    worker_ = std::thread([this, entries = std::move(entries), remover = std::move(remover),
                           callbacks = std::move(callbacks)] {
        for (const DeleteEntry& entry : entries) {
            if (cancel_.load()) return;
            const QString problem = remover(entry, cancel_);
            if (cancel_.load()) return;
            if (!problem.isEmpty()) {
                callbacks.stopped(entry.name, problem);
                return;
            }
            callbacks.deleted(entry.name);
        }
        callbacks.finished();
    });
}

void CDeleteJob::Cancel()
{
    cancel_.store(true);
    Join();
}

void CDeleteJob::Join()
{
    if (worker_.joinable()) worker_.join();
}

} // namespace vex
