#include "image/SafeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define VEX_POSIX_FILES 1
#endif

namespace vex {
namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it calls it a loop.
constexpr int kMaxLinkHops = 40;
// A temporary file left this long by a save is no longer being written.
constexpr auto kStaleTempAge = std::chrono::minutes(1);

std::string TempNameBeside(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx%x%x.tmp", stamp, rd(), counter.fetch_add(1));
    // A hidden name, so neither the file list nor a person takes it for the
    // picture if the process dies before the rename.
    return (target.parent_path() / ("." + target.filename().string() + suffix)).string();
}

// A name TempNameBeside gives for the file named `name`: the dot, the name,
// a dot, hexadecimal digits and ".tmp".
bool IsTempNameOf(const std::string& candidate, const std::string& name)
{
    const std::string head = "." + name + ".", tail = ".tmp";
    if (candidate.size() <= head.size() + tail.size() || candidate.compare(0, head.size(), head) != 0 ||
        candidate.compare(candidate.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       candidate.end() - static_cast<std::ptrdiff_t>(tail.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Temporary files of earlier saves of the target that never reached the
// rename (the program was killed): only names we make for this target, and
// only those untouched for a minute, so a save still writing keeps its own.
void SweepStaleTemps(const fs::path& target)
{
    const std::string name = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTempNameOf(it->path().filename().string(), name)) continue;
        std::error_code entry;
        if (!fs::is_regular_file(it->symlink_status(entry)) || entry) continue;
        const auto written = fs::last_write_time(it->path(), entry);
        if (entry || now - written < kStaleTempAge) continue;
        fs::remove(it->path(), entry);
    }
}

// What the file being replaced was, read before anything is written.
struct OldFile {
    bool exists = false;
#if VEX_POSIX_FILES
    struct stat info {};
#else
    fs::perms perms = fs::perms::none;
#endif
};

// False when the target must not be replaced: it is not a regular file, or
// it is read-only. Root may write anything, so a file without any write
// permission counts as read-only for everybody, as a read-only attribute
// would.
bool InspectTarget(const fs::path& target, OldFile& old, int& reason)
{
#if VEX_POSIX_FILES
    if (::stat(target.c_str(), &old.info) != 0) {
        reason = errno;
        return errno == ENOENT;
    }
    old.exists = true;
    if (!S_ISREG(old.info.st_mode)) {
        reason = S_ISDIR(old.info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if ((old.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        reason = EACCES;
        return false;
    }
    if (::access(target.c_str(), W_OK) == 0) return true;
    reason = errno;
    return false;
#else
    reason = EACCES;
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (ec || !fs::exists(status)) return !fs::exists(status);
    old.exists = true;
    old.perms = status.permissions();
    if (!fs::is_regular_file(status)) return false;
    return (old.perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
#endif
}

// The new file takes the old one's owner where allowed, then its mode (a
// change of owner clears the set-id bits, so the mode comes second).
void KeepOwnerAndMode(std::FILE* file, const std::string& temp, const OldFile& old)
{
    if (!old.exists) return;
#if VEX_POSIX_FILES
    const int fd = fileno(file);
    if (::fchown(fd, old.info.st_uid, old.info.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.info.st_gid);
    (void)!::fchmod(fd, old.info.st_mode & 07777);
    (void)temp;
#else
    (void)file;
    std::error_code ec;
    fs::permissions(temp, old.perms, ec);
#endif
}

// The rename reaches the disk with the folder's entry.
void SyncFolder([[maybe_unused]] const fs::path& folder)
{
#if VEX_POSIX_FILES
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    (void)!::fsync(fd);
    ::close(fd);
#endif
}

} // namespace

bool ResolveSaveTarget(const std::string& path, std::string& resolved)
{
    fs::path p(path);
    std::error_code ec;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(p, ec))) {
            resolved = p.string();
            return true;
        }
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) return false;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return false;
}

SafeWriteResult WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer,
                                int* systemError)
{
    int unused = 0;
    int& reason = systemError ? *systemError : unused;
    reason = 0;
    std::string resolved;
    if (path.empty() || !ResolveSaveTarget(path, resolved)) {
        reason = path.empty() ? ENOENT : ELOOP;
        return SafeWriteResult::CannotOpen;
    }
    const fs::path target(resolved);
    OldFile old;
    if (!InspectTarget(target, old, reason)) return SafeWriteResult::CannotOpen;
    reason = 0;
    SweepStaleTemps(target);

    std::string temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = TempNameBeside(target);
        file = std::fopen(temp.c_str(), "wbx"); // never reuse an existing name
        if (!file) reason = errno;
    }
    if (!file) return SafeWriteResult::CannotOpen;
    reason = 0;

    bool ok = writer(file);
    // The first failure of the disk is the one to report.
    auto failed = [&reason](bool good) {
        if (!good && reason == 0) reason = errno;
        return good;
    };
    ok = ok && failed(std::fflush(file) == 0) && failed(std::ferror(file) == 0);
#if VEX_POSIX_FILES
    ok = ok && failed(::fsync(fileno(file)) == 0);
#endif
    if (ok) KeepOwnerAndMode(file, temp, old);
    ok = failed(std::fclose(file) == 0) && ok;
    std::error_code ec;
    if (!ok) {
        fs::remove(temp, ec);
        return SafeWriteResult::WriterFailed;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        reason = ec.value();
        fs::remove(temp, ec);
        return SafeWriteResult::CannotCommit;
    }
    SyncFolder(target.parent_path());
    return SafeWriteResult::Written;
}

} // namespace vex
