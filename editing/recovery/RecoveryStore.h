#pragma once
// The folder of recovery copies ($XDG_STATE_HOME/vexmira/recovery, by
// default ~/.local/state/vexmira/recovery) and who owns what in it. Each
// running program holds a lock file of its own session while it runs; its
// copies carry the session's token in their names. Copies whose session lock
// no running program holds were left by a program that ended without
// cleaning up: those are offered at the next start. Two programs at once
// never offer or remove each other's copies.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "editing/recovery/RecoveryCopy.h"

class QLockFile;

namespace vex {

// Copies older than this are dropped at start-up without being offered.
inline constexpr int64_t kRecoveryMaxAgeMs = 14ll * 24 * 3600 * 1000;
// The default of the setting that bounds the folder's total size.
inline constexpr uint32_t kRecoveryDefaultLimitMb = 500;
inline constexpr const char* kRecoveryExtension = ".vxrc";

// A copy left by an ended program, as the Recovery window lists it.
struct RecoveryEntry {
    QString file;  // the copy itself
    RecoveryCopy header; // path, name, type and time; no frames
    uint32_t frames = 0;
    uint64_t bytes = 0;
};

class RecoveryStore {
public:
    // `folder` empty: the default folder from the environment.
    explicit RecoveryStore(const QString& folder = QString());
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // $XDG_STATE_HOME/vexmira/recovery, or ~/.local/state/vexmira/recovery
    // (Qt has no state location of its own here).
    static QString DefaultFolder();
    // The store of this program, on the default folder as it was when first asked.
    static RecoveryStore& Session();

    const QString& Folder() const { return folder_; }
    // A new file name of this session's own; takes the session's lock first.
    QString NewCopyPath();
    // Writes the copy to `path` through the safe save.
    bool Write(const QString& path, const RecoveryCopy& copy, std::string& error);
    // Gives a copy left by an ended program to this session: its new name.
    // Empty when it could not be moved.
    QString Adopt(const QString& file);

    // The copies no running program owns (this one's never among them),
    // newest first; unreadable ones are removed.
    std::vector<RecoveryEntry> LeftCopies();
    // Removes copies older than `maxAgeMs` before `nowMs`, then the oldest
    // while their total passes `maxBytes`. Returns what is left, newest first.
    std::vector<RecoveryEntry> Prune(std::vector<RecoveryEntry> entries, int64_t nowMs, int64_t maxAgeMs,
                                     uint64_t maxBytes);
    // This session's token ("" before its first copy); its copies' names start with it.
    const QString& SessionToken() const { return token_; }
    // The bytes of the copies of session `token` in `folder`, but `except`:
    // what the running program keeps, for its bound. Any thread.
    static uint64_t SessionBytes(const QString& folder, const QString& token, const QString& except);
    // Reads the whole copy; false with a reason.
    static bool Read(const QString& file, RecoveryCopy& copy, std::string& error);
    static bool Remove(const QString& file);

private:
    bool Claim();
    // Whether the session of `token` is over (no running program holds its lock).
    bool SessionEnded(const QString& token) const;

    QString folder_;
    QString token_;
    std::unique_ptr<QLockFile> lock_;
    uint32_t serial_ = 0;
};

} // namespace vex
