// The recovery folder: this session's lock and names, the copies other
// sessions left, and the bounds on what is kept.

#include "editing/recovery/RecoveryStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "image/SafeFile.h"

namespace vex {
namespace {

// A copy's name is TOKEN-N.vxrc; its session's lock is TOKEN.lock.
QString TokenOf(const QString& fileName)
{
    const qsizetype dash = fileName.lastIndexOf(QLatin1Char('-'));
    return dash > 0 ? fileName.left(dash) : QString();
}

QString LockName(const QString& token) { return token + QStringLiteral(".lock"); }

// Largest copy read whole; beyond any image the editor holds.
constexpr qint64 kMaxCopyBytes = 8ll * 1024 * 1024 * 1024;
// The header of a copy ends well inside this many bytes.
constexpr qint64 kHeaderBytes = 64 * 1024;

} // namespace

RecoveryStore::RecoveryStore(const QString& folder) : folder_(folder.isEmpty() ? DefaultFolder() : folder) {}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::DefaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification asks for an absolute path; any other is ignored.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/vexmira/recovery"));
}

RecoveryStore& RecoveryStore::Session()
{
    static RecoveryStore store;
    return store;
}

bool RecoveryStore::Claim()
{
    if (lock_) return true;
    if (!QDir().mkpath(folder_)) return false;
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::random_device rd;
    token_ = QStringLiteral("%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QString::number(quint64(rd()) << 32 | rd(), 16));
    auto lock = std::make_unique<QLockFile>(QDir(folder_).filePath(LockName(token_)));
    // Only a lock whose program is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);
    return true;
}

QString RecoveryStore::NewCopyPath()
{
    if (!Claim()) return QString();
    return QDir(folder_).filePath(QStringLiteral("%1-%2%3").arg(token_).arg(++serial_).arg(kRecoveryExtension));
}

bool RecoveryStore::Write(const QString& path, const RecoveryCopy& copy, std::string& error)
{
    int systemError = 0;
    const SafeWriteResult result = WriteFileSafely(
        QFile::encodeName(path).toStdString(),
        [&copy](std::FILE* file) {
            return EncodeRecoveryCopy(copy, [file](const uint8_t* data, size_t n) {
                return std::fwrite(data, 1, n, file) == n;
            });
        },
        &systemError);
    if (result == SafeWriteResult::Written) return true;
    error = systemError ? std::string(std::strerror(systemError)) : std::string("the copy could not be written");
    return false;
}

uint64_t RecoveryStore::SessionBytes(const QString& folder, const QString& token, const QString& except)
{
    if (token.isEmpty()) return 0;
    uint64_t total = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({token + QStringLiteral("-*") + kRecoveryExtension},
                                                           QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files)
        if (TokenOf(info.fileName()) == token && info.filePath() != except) total += uint64_t(info.size());
    return total;
}

QString RecoveryStore::Adopt(const QString& file)
{
    const QString target = NewCopyPath();
    if (target.isEmpty() || !QFile::rename(file, target)) return QString();
    return target;
}

bool RecoveryStore::SessionEnded(const QString& token) const
{
    if (token.isEmpty()) return true;
    if (token == token_) return false;
    QLockFile lock(QDir(folder_).filePath(LockName(token)));
    lock.setStaleLockTime(0);
    // Taken: nobody held it (or its program is gone); given back at once.
    if (!lock.tryLock(0)) return false;
    lock.unlock();
    return true;
}

std::vector<RecoveryEntry> RecoveryStore::LeftCopies()
{
    std::vector<RecoveryEntry> out;
    const QDir dir(folder_);
    if (!dir.exists()) return out;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        const QString name = info.fileName();
        // A write the program did not finish leaves the safe save's hidden
        // temporary file: it goes with its session.
        if (name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".tmp"))) {
            const QString inner = name.mid(1).section(QLatin1Char('.'), 0, 0);
            if (SessionEnded(TokenOf(inner))) QFile::remove(info.filePath());
            continue;
        }
        if (!name.endsWith(QLatin1String(kRecoveryExtension))) continue;
        if (!SessionEnded(TokenOf(name))) continue;
        RecoveryEntry entry;
        entry.file = info.filePath();
        entry.bytes = uint64_t(info.size());
        QFile file(entry.file);
        std::string error;
        QByteArray head;
        if (file.open(QIODevice::ReadOnly)) head = file.read(kHeaderBytes);
        const auto* data = reinterpret_cast<const uint8_t*>(head.constData());
        if (!DecodeRecoveryCopy({data, size_t(head.size())}, entry.header, error, true, &entry.frames)) {
            // A copy of another version is left for the program that wrote
            // it; one that does not read is no use to anyone.
            file.close();
            if (error.find("another version") == std::string::npos) QFile::remove(entry.file);
            continue;
        }
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(),
              [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.header.savedAtMs > b.header.savedAtMs; });
    return out;
}

std::vector<RecoveryEntry> RecoveryStore::Prune(std::vector<RecoveryEntry> entries, int64_t nowMs, int64_t maxAgeMs,
                                                uint64_t maxBytes)
{
    std::sort(entries.begin(), entries.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) {
        return a.header.savedAtMs > b.header.savedAtMs;
    });
    std::vector<RecoveryEntry> kept;
    uint64_t total = 0;
    bool full = false;
    for (RecoveryEntry& entry : entries) {
        const bool tooOld = nowMs - entry.header.savedAtMs > maxAgeMs;
        // Newest first: once a copy passes the total, it and every older one go.
        full = full || entry.bytes > maxBytes - std::min(total, maxBytes);
        if (tooOld || full) {
            Remove(entry.file);
            continue;
        }
        total += entry.bytes;
        kept.push_back(std::move(entry));
    }
    return kept;
}

bool RecoveryStore::Read(const QString& file, RecoveryCopy& copy, std::string& error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString().toStdString();
        return false;
    }
    if (in.size() > kMaxCopyBytes) {
        error = "the recovery copy is larger than any image the editor holds";
        return false;
    }
    const QByteArray bytes = in.readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    return DecodeRecoveryCopy({data, size_t(bytes.size())}, copy, error);
}

bool RecoveryStore::Remove(const QString& file) { return file.isEmpty() || QFile::remove(file) || !QFile::exists(file); }

} // namespace vex
