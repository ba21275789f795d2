// The enumeration thread of the file list and its tile workers.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <QPainter>

#include "browser/FileAliases.h"
#include "browser/FileFinder.h"
#include "browser/IconListCtrl.h"
#include "image/ImageType.h"

namespace vex {

namespace {

int ProbeFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno;
    ::closedir(dir);
    return 0;
}

// A picture this big takes long to read even reduced: a blank tile holds
// its place so the files after it show at once, and its picture follows.
constexpr uintmax_t kSlowTileBytes = uintmax_t{1} << 20;

bool IsSlowTile(const std::string& path, const std::string& name)
{
    if (TypeFromName(name) == TypeUnknown) return false; // a program gives a tile per icon group
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size >= kSlowTileBytes;
}

// The blank tile: an empty page.
QImage PendingMark()
{
    QImage mark(kTileSide, kTileSide, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawRect(QRectF(6.5, 2.5, 20, 27));
    return mark;
}

int TileWorkerCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 2 ? 2 : 1;
}

} // namespace

void CIconListCtrl::StartListing()
{
    StopListing();
    auto state = std::make_unique<Listing>();
    state->generation = generation_.load();
    state->folder = folder_.toStdString();
    state->patterns = patterns_;
    state->pendingName = pendingName_.toStdString();
    state->probe = probe_ ? probe_ : ProbeFolder;
    const double scale = tileScale_;
    state->maker = maker_ ? maker_ : TileMaker([scale](const std::string& path, const std::string& name,
                                                       const std::atomic<bool>* cancel) {
        return MakeFileTiles(path, name, cancel, scale);
    });
    listingState_ = std::move(state);
    listing_ = true;
    nextOrder_ = 0;
    early_.clear();
    removedWhileListing_.clear();
    Listing* L = listingState_.get();
    lister_ = std::thread([this, L] {
        const auto stale = [&] { return generation_.load() != L->generation || L->cancel.load(); };
        const uint64_t g = L->generation;
        const int err = L->probe(L->folder);
        if (err == ENOMEDIUM) {
            // The medium of a removable drive is missing: ask on the UI thread.
            channel_->Post([this, g, err] { OnNotReady(g, err); });
            return;
        }
        std::vector<CFileFinder::Entry> listed;
        if (err == 0) {
            CFileFinder finder;
            finder.SetBase(L->folder);
            finder.Find(L->patterns, 0);
            // The file to select is listed even when no pattern matches it.
            if (!L->pendingName.empty()) {
                const std::string path = CFileFinder::Join(L->folder, L->pendingName);
                if (CFileFinder::Exists(path))
                    finder.AddEntry({path, L->pendingName, CFileFinder::AttributesOf(path)});
            }
            finder.Sort(1);
            for (const auto& e : finder.Entries()) {
                if ((e.attributes & CFileFinder::kAttrNormal) == 0) continue; // folders, pipes, devices
                // A file listed by two patterns has one set of tiles.
                if (!listed.empty() && listed.back().path == e.path) continue;
                listed.push_back(e);
            }
        }
        // Links to a listed file are names of it, not files of their own.
        const std::vector<AliasedEntry> files = FoldAliases(listed);
        const int count = static_cast<int>(files.size());
        // Big pictures whose blank tile is shown; each worker marks its own files.
        std::vector<char> slow(static_cast<size_t>(count), 0);
        const auto work = [&] {
            // Tiles are background work: the window's thread goes first.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
            for (;;) {
                const int i = L->next.fetch_add(1);
                if (i >= count || stale()) return;
                const AliasedEntry& file = files[static_cast<size_t>(i)];
                const QString name = QString::fromStdString(file.entry.name);
                QStringList aliases;
                for (const std::string& alias : file.aliases) aliases << QString::fromStdString(alias);
                if (IsSlowTile(file.entry.path, file.entry.name)) {
                    auto blank = std::make_shared<std::vector<TileImage>>(1, TileImage{0, PendingMark(), {}});
                    channel_->Post([this, g, i, name, aliases, blank] {
                        OnFileReady(g, i, name, aliases, std::move(*blank));
                    });
                    slow[static_cast<size_t>(i)] = 1;
                    continue;
                }
                auto tiles = std::make_shared<std::vector<TileImage>>(
                    L->maker(file.entry.path, file.entry.name, &L->cancel));
                if (stale()) return;
                channel_->Post([this, g, i, name, aliases, tiles] {
                    OnFileReady(g, i, name, aliases, std::move(*tiles));
                });
            }
        };
        std::thread helper;
        if (TileWorkerCount() > 1 && count > 1) helper = std::thread(work);
        work();
        if (helper.joinable()) helper.join();
        channel_->Post([this, g] { OnListingDone(g); });
        // The list is whole with the blank tiles: the big pictures follow,
        // one at a time, without holding it.
        for (int i = 0; i < count; ++i) {
            if (!slow[static_cast<size_t>(i)]) continue;
            if (stale()) return;
            const AliasedEntry& file = files[static_cast<size_t>(i)];
            const QString name = QString::fromStdString(file.entry.name);
            auto tiles = std::make_shared<std::vector<TileImage>>(
                L->maker(file.entry.path, file.entry.name, &L->cancel));
            if (stale()) return;
            channel_->Post([this, g, name, tiles] { OnFileRetiled(g, name, std::move(*tiles)); });
        }
    });
}

void CIconListCtrl::StopListing()
{
    if (listingState_) listingState_->cancel.store(true);
    if (lister_.joinable()) lister_.join();
    listingState_.reset();
}

} // namespace vex
