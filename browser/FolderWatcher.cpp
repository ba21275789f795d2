#include "browser/FolderWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <unordered_map>

#include "browser/FileFinder.h"

namespace vex {

namespace {

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;
constexpr uint32_t kParentEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::string ParentOf(const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    const auto slash = f.rfind('/');
    if (slash == std::string::npos) return f;
    return slash == 0 ? std::string("/") : f.substr(0, slash);
}

} // namespace

bool CFolderWatcher::Start(const std::string& folder, const std::string& patternList, Callbacks callbacks)
{
    Stop();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    const int folderWatch = inotify_add_watch(fd, folder.c_str(), kFolderEvents);
    if (folderWatch < 0) {
        ::close(fd);
        return false;
    }
    const std::string parent = ParentOf(folder);
    // Without the parent's watch only renames of the folder's own subfolders are seen.
    if (parent != folder && parent + "/" != folder) inotify_add_watch(fd, parent.c_str(), kParentEvents);
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    folder_ = folder;
    patterns_ = CFileFinder::SplitPatterns(patternList);
    callbacks_ = std::move(callbacks);
    stop_.store(0);
    thread_ = std::thread(&CFolderWatcher::Run, this, fd, folderWatch);
    return true;
}

void CFolderWatcher::Stop()
{
    if (!thread_.joinable()) return;
    stop_.store(1);
    const char wake = 1;
    [[maybe_unused]] const auto n = ::write(wakeFds_[1], &wake, 1);
    thread_.join();
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
    wakeFds_[0] = wakeFds_[1] = -1;
}

void CFolderWatcher::Run(int fd, int folderWatch)
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (!stop_.load()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, kWaitMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0 || stop_.load()) continue;
        if ((fds[0].revents & POLLIN) == 0) continue;
        std::vector<std::pair<std::string, bool>> touched; // name, just created
        bool folders = false;
        bool gone = false;
        bool overflowed = false;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->wd == folderWatch && (e->mask & IN_IGNORED)) gone = true;
                if (e->mask & IN_Q_OVERFLOW) overflowed = true;
                const bool isDir = (e->mask & IN_ISDIR) != 0;
                if (isDir) folders = true;
                if (e->wd == folderWatch && e->len > 0 && !isDir)
                    touched.emplace_back(e->name, (e->mask & IN_CREATE) != 0);
            }
        }
        if (overflowed) Relist();
        else if (!touched.empty()) HandleFolderEvents(touched);
        if (folders && callbacks_.foldersChanged && !stop_.load()) callbacks_.foldersChanged();
        // The folder itself went away: nothing more to watch.
        if (gone) break;
    }
    ::close(fd);
}

// Events were lost: what the folder holds now replaces what they would have
// said. The names go first, so the receiver drops the files that are gone;
// then every file is read again.
void CFolderWatcher::Relist()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (stop_.load()) return;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        bool matches = false;
        for (const auto& p : patterns_) matches = matches || CFileFinder::MatchPattern(p, name);
        std::error_code type;
        if (matches && it->is_regular_file(type)) names.push_back(name);
    }
    if (callbacks_.folderRelisted && !stop_.load()) callbacks_.folderRelisted(names);
    std::vector<std::pair<std::string, bool>> touched;
    touched.reserve(names.size());
    for (const auto& name : names) touched.emplace_back(name, false);
    HandleFolderEvents(touched);
}

void CFolderWatcher::HandleFolderEvents(const std::vector<std::pair<std::string, bool>>& touched)
{
    // Each name once, in the order first seen; its state now decides. A
    // name whose last event is its creation is probably still being
    // written: the close after writing follows.
    std::vector<std::string> names;
    std::vector<bool> beingWritten;
    std::unordered_map<std::string, size_t> seen; // a folder copied in brings thousands at once
    for (const auto& t : touched) {
        const auto [it, fresh] = seen.try_emplace(t.first, names.size());
        if (fresh) {
            names.push_back(t.first);
            beingWritten.push_back(false);
        }
        beingWritten[it->second] = t.second;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (stop_.load()) return;
        // Hidden names are left out as the folder's listing leaves them
        // out: among them the temporary file a safe save writes and renames.
        if (name.empty() || name[0] == '.') continue;
        bool matches = false;
        for (const auto& p : patterns_) matches = matches || CFileFinder::MatchPattern(p, name);
        if (!matches) continue;
        const std::string path = CFileFinder::Join(folder_, name);
        if (!CFileFinder::Exists(path)) {
            if (callbacks_.fileRemoved) callbacks_.fileRemoved(name);
        } else if (CFileFinder::IsRegularFile(path)) {
            auto tiles = MakeFileTiles(path, name, nullptr, callbacks_.tileScale);
            // Half written, a picture does not read yet: no "cannot read"
            // tile for it before its writer has closed it.
            const bool unreadable = tiles.size() == 1 && !tiles[0].unreadable.empty();
            if (unreadable && beingWritten[i]) continue;
            if (callbacks_.fileChanged && !stop_.load()) callbacks_.fileChanged(name, std::move(tiles));
        }
    }
}

} // namespace vex
