// File-list timings, run by hand (never by ctest):
//   build/bench/vexmira-browser-bench [folder for the generated files] [--growth]
// Generates (once) a folder of 5,000 mixed icons, cursors and bitmaps and one
// of 200 large JPEGs, then lists each in a fresh process: time to the first
// tile, time to the last tile, the longest the event loop went without
// running (responsiveness) and the process's peak resident memory.
// Then the growth series: folders of 5,000, 20,000 and 50,000 small icons,
// each listed in a fresh process, with the processor time of the whole
// process and of the user-interface thread alone; both should grow in step
// with the file count. --growth runs the series alone.
// --delete runs the removal series alone: 1,000 files spread evenly over
// folders of 5,000, 20,000 and 50,000 small icons go, once deleted behind
// the list's back (the watcher reports them) and once through the Delete
// command; the time until the list has dropped their tiles, the processor
// time of the user-interface thread and the longest event-loop gap. The
// files are written back afterwards.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "browser/IconListCtrl.h"
#include "browser/TileFactory.h"
#include "image/ByteStream.h"
#include "image/FileStream.h"
#include "image/ImageType.h"
#include "image/MemoryStream.h"
#include "image/Raster.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/codecs/RasterJPG.h"
#include "platform/Settings.h"

namespace {

using vex::Raster;

std::vector<uint8_t> Encode(Raster& img, uint32_t type)
{
    vex::MemoryStream s;
    if (!img.Encode(&s, type)) return {};
    return std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.Size());
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Raster Pattern(uint32_t w, uint32_t h, int seed)
{
    Raster img;
    img.Create(w, h, 24, 0);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x + seed);
            row[3 * x + 1] = static_cast<uint8_t>(y * 2 + seed);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ y) + seed * 7);
        }
    }
    return img;
}

void GenerateMixed(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    // A few distinct files, written under many names: the list decodes each name.
    std::vector<std::vector<uint8_t>> icons, cursors, bitmaps;
    for (int k = 0; k < 8; ++k) {
        Raster a = Pattern(48, 48, k), b = Pattern(32, 32, k), c = Pattern(16, 16, k);
        Raster* frames[] = {&a, &b, &c};
        vex::MemoryStream s;
        vex::RasterICO writer;
        if (writer.EncodeFrames(&s, frames, 3)) icons.emplace_back(s.GetBuffer(), s.GetBuffer() + s.Size());
        else icons.push_back(Encode(b, vex::TypeIco));
        cursors.push_back(Encode(b, vex::TypeCur));
        Raster bmp = Pattern(256, 192, k);
        bitmaps.push_back(Encode(bmp, vex::TypeBmp));
    }
    for (int i = 0; i < 5000; ++i) {
        char name[64];
        const int kind = i % 3;
        std::snprintf(name, sizeof name, "%s%04d.%s", kind == 0 ? "Icon" : kind == 1 ? "cursor" : "Picture", i,
                      kind == 0 ? "ico" : kind == 1 ? "cur" : "bmp");
        const auto& bytes = (kind == 0 ? icons : kind == 1 ? cursors : bitmaps)[static_cast<size_t>(i % 8)];
        Write(dir + "/" + name, bytes);
    }
}

void GenerateJpegs(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    std::vector<std::vector<uint8_t>> photos;
    for (int k = 0; k < 4; ++k) {
        Raster big = Pattern(4000, 3000, k);
        photos.push_back(Encode(big, vex::TypeJpg));
    }
    for (int i = 0; i < 200; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        Write(dir + "/" + name, photos[static_cast<size_t>(i % 4)]);
    }
}

std::string SmallName(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "small%05d.ico", i);
    return name;
}

// Small icons under many names: the list's own bookkeeping, not decoding,
// is what grows with the folder.
void GenerateSmall(const std::string& dir, int count)
{
    std::filesystem::create_directories(dir);
    std::vector<std::vector<uint8_t>> icons;
    for (int k = 0; k < 8; ++k) {
        Raster img = Pattern(16, 16, k);
        icons.push_back(Encode(img, vex::TypeIco));
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = dir + "/" + SmallName(i);
        if (!std::filesystem::exists(path)) Write(path, icons[static_cast<size_t>(i % 8)]);
    }
}

size_t CountFiles(const std::string& dir)
{
    if (!std::filesystem::is_directory(dir)) return 0;
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Watches the event loop through a 5 ms timer: the longest it went without
// running, and (on a shared machine a gap can be time the thread was not
// scheduled at all) the processor time the thread spent inside its busiest
// gap, which is what our own code kept the loop from running.
struct GapMeter {
    QElapsedTimer clock;
    QTimer tick;
    qint64 lastTick = 0, longestGap = 0, busiestGapAt = 0;
    double lastTickCpu = 0, busiestGapCpu = 0;
    std::function<void(qint64)> onTick;

    void Start()
    {
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            const double cpu = ThreadCpuMs();
            longestGap = std::max(longestGap, now - lastTick);
            if (cpu - lastTickCpu > busiestGapCpu) busiestGapCpu = cpu - lastTickCpu, busiestGapAt = lastTick;
            lastTick = now;
            lastTickCpu = cpu;
            if (onTick) onTick(now);
        });
        lastTickCpu = ThreadCpuMs();
        clock.start();
        tick.start();
    }
};

void UseBenchSettings(const std::string& dir)
{
    vex::SetSettingsFile(QString::fromStdString(dir + ".settings.ini"));
    vex::SetSearchPattern("*.*");
}

int Measure(int argc, char** argv, const std::string& dir, const char* label)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseBenchSettings(dir);
    vex::CIconListCtrl list;
    list.resize(800, 600);
    const long before = PeakKilobytes();
    qint64 first = -1, last = -1;
    GapMeter meter;
    meter.onTick = [&](qint64 now) {
        if (first < 0 && list.count() > 0) first = now;
    };
    QObject::connect(&list, &vex::CIconListCtrl::listingFinished, [&] {
        last = meter.clock.elapsed();
        app.quit();
    });
    const double cpuBefore = CpuSeconds(RUSAGE_SELF), uiBefore = CpuSeconds(RUSAGE_THREAD);
    meter.Start();
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    app.exec();
    std::printf("%-28s files %5zu  tiles %5d  first tile %6lld ms  last tile %6lld ms  longest event-loop gap %4lld ms "
                "(busiest gap: %.0f ms of UI-thread CPU, from %lld ms)  peak RSS %6ld KiB (before listing %6ld KiB)  "
                "CPU %.2f s (UI thread %.2f s)\n",
                label, CountFiles(dir), list.count(), static_cast<long long>(first), static_cast<long long>(last),
                static_cast<long long>(meter.longestGap), meter.busiestGapCpu,
                static_cast<long long>(meter.busiestGapAt), PeakKilobytes(), before,
                CpuSeconds(RUSAGE_SELF) - cpuBefore, CpuSeconds(RUSAGE_THREAD) - uiBefore);
    return 0;
}

const int kDeleted = 1000;

// Lists dir (count small icons), then removes kDeleted files spread evenly
// over it: from the disk with the watcher reporting, or through the Delete
// command with the tiles selected. Timed from the removal to the moment the
// list holds exactly the tiles left.
int MeasureDelete(int argc, char** argv, const std::string& dir, int count, bool command)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The trash of the Delete command stays beside the files, on their volume.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir + ".trash-home"));
    QApplication app(argc, argv);
    UseBenchSettings(dir);
    vex::CIconListCtrl list;
    list.resize(800, 600);
    list.SetPrompt([](const vex::PromptRequest& r) {
        if (r.buttons & QMessageBox::Yes) return QMessageBox::Yes;
        std::fprintf(stderr, "%s\n", r.text.toStdString().c_str());
        return QMessageBox::Ok;
    });
    const int step = count / kDeleted, want = count - kDeleted;
    GapMeter meter;
    qint64 started = -1, done = -1;
    double uiBefore = 0, uiAfter = 0;
    meter.onTick = [&](qint64 now) {
        if (started >= 0 && done < 0 && list.count() == want) {
            done = now;
            uiAfter = CpuSeconds(RUSAGE_THREAD);
            // The watcher's echo of the command's own deletions drains too.
            QTimer::singleShot(command ? 500 : 0, &app, &QApplication::quit);
        }
    };
    QObject::connect(&list, &vex::CIconListCtrl::listingFinished, [&] {
        if (command) {
            list.clearSelection();
            for (int i = 0; i < kDeleted; ++i) list.item(i * step)->setSelected(true);
        }
        QTimer::singleShot(200, [&] {
            // Deleting behind the list's back is not the list's time: the
            // clock starts once the files are gone.
            if (!command)
                for (int i = 0; i < kDeleted; ++i) std::filesystem::remove(dir + "/" + SmallName(i * step));
            meter.longestGap = 0;
            meter.busiestGapCpu = 0;
            meter.lastTick = started = meter.clock.elapsed();
            meter.lastTickCpu = ThreadCpuMs();
            uiBefore = CpuSeconds(RUSAGE_THREAD);
            if (command) list.DeleteSelectedFiles();
        });
    });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    meter.Start();
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    app.exec();
    std::printf("delete %d of %5d %-8s tiles left %5d  done in %6lld ms  UI-thread CPU %7.1f ms  "
                "longest event-loop gap %5lld ms (busiest gap: %.0f ms of UI-thread CPU)\n",
                kDeleted, count, command ? "command" : "watcher", list.count(),
                static_cast<long long>(done < 0 ? -1 : done - started), (uiAfter - uiBefore) * 1e3,
                static_cast<long long>(meter.longestGap), meter.busiestGapCpu);
    return list.count() == want ? 0 : 1;
}

template <typename F>
int InChild(F&& f)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int rc = f();
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = (std::filesystem::temp_directory_path() / "vexmira-browser-bench").string();
    bool growthOnly = false, deleteOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--growth") == 0) growthOnly = true;
        else if (std::strcmp(argv[i], "--delete") == 0) deleteOnly = true;
        else base = argv[i];
    }
    const int growth[] = {5000, 20000, 50000};
    for (int count : growth) {
        const std::string dir = base + "/small-" + std::to_string(count);
        InChild([&] {
            if (CountFiles(dir) != static_cast<size_t>(count)) GenerateSmall(dir, count);
            return 0;
        });
    }
    const auto runGrowth = [&] {
        for (int count : growth) {
            const std::string dir = base + "/small-" + std::to_string(count);
            const std::string label = std::to_string(count) + " small icons";
            InChild([&] { return Measure(argc, argv, dir, label.c_str()); });
        }
    };
    if (growthOnly) {
        runGrowth();
        return 0;
    }
    if (deleteOnly) {
        int status = 0;
        for (int count : growth) {
            const std::string dir = base + "/small-" + std::to_string(count);
            for (const bool command : {false, true}) {
                status |= InChild([&] { return MeasureDelete(argc, argv, dir, count, command); });
                std::filesystem::remove_all(dir + ".trash-home");
                InChild([&] {
                    GenerateSmall(dir, count);
                    return 0;
                });
            }
        }
        return status;
    }
    const std::string mixed = base + "/mixed", jpegs = base + "/jpegs";
    // Generation runs in its own process so its memory does not count below.
    InChild([&] {
        if (CountFiles(mixed) != 5000) GenerateMixed(mixed);
        if (CountFiles(jpegs) != 200) GenerateJpegs(jpegs);
        return 0;
    });
    // One photo's tile: the whole picture decoded, then shrunk, against the
    // scaled decode the list uses.
    InChild([&] {
        const std::string photo = jpegs + "/photo000.jpg";
        const auto t0 = std::chrono::steady_clock::now();
        Raster full;
        full.Load(photo.c_str(), vex::TypeJpg);
        const QImage a = vex::TilePictureOf(full);
        const auto t1 = std::chrono::steady_clock::now();
        vex::RasterJPG scaled;
        scaled.SetMinimumSide(vex::kTileSide);
        vex::FileStream file(photo.c_str(), "rb");
        scaled.DecodeStream(&file);
        const QImage b = vex::TilePictureOf(scaled);
        const auto t2 = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        std::printf("one 4000x3000 JPEG tile: full decode %.1f ms, scaled decode %.1f ms\n", ms(t1 - t0).count(),
                    ms(t2 - t1).count());
        return a.isNull() || b.isNull() ? 1 : 0;
    });
    for (int round = 0; round < 2; ++round) {
        InChild([&] { return Measure(argc, argv, mixed, "5000 icons/cursors/BMPs"); });
        InChild([&] { return Measure(argc, argv, jpegs, "200 JPEGs 4000x3000"); });
    }
    runGrowth();
    return 0;
}
