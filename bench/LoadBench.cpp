// Opening big pictures, run by hand (never by ctest):
//   build/bench/vexmira-load-bench [folder for the generated files]
// Generates (once) an 8000 x 8000 PNG, a 4000 x 3000 JPEG and a folder of
// 2,000 small icons whose first file in name order is the big PNG. Each case
// runs in a fresh process with a main window (offscreen):
// - the PNG and the JPEG opened in the editor: time until the picture is
//   shown, the peak resident memory above the level before the open
//   (VmHWM after, less VmRSS before, with the peak reset first) beside the
//   budget of 1.5 times the picture's pixels at 4 bytes, and the longest
//   the event loop went without running (a 5 ms timer) while loading;
// - the folder shown: time to the first and the last tile, time until the
//   selected big picture is shown in the editor, when the big picture's own
//   tile replaced its blank one, the longest event-loop gap.
// Targets: no gap over 100 ms, first tiles within 0.5 s. Beside each gap the
// bench gives the most processor time the window's thread used between two
// turns of its loop, which a busy machine does not inflate.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidgetItem>
#include <QTimer>

#include "browser/IconListCtrl.h"
#include "browser/ShellIconListView.h"
#include "editing/FrameHistogram.h"
#include "editing/ImageDocument.h"
#include "editor/IconView.h"
#include "image/MemoryStream.h"
#include "image/ImageType.h"
#include "image/Raster.h"
#include "platform/Settings.h"
#include "shell/MainFrame.h"
#include "window/ChildFrame.h"

namespace {

using vex::Raster;

const char* const kBigPng = "big-8000x8000.png";
const char* const kPhoto = "photo-4000x3000.jpg";
const char* const kFolder = "icons-and-big";
const int kIcons = 2000;

bool WriteEncoded(Raster& img, uint32_t type, const std::string& path)
{
    vex::MemoryStream s;
    if (!img.Encode(&s, type)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(s.GetBuffer()), static_cast<std::streamsize>(s.Size()));
    return bool(out);
}

// A gradient with noise in its low bits: a PNG of it packs to about half of
// its raw size, as a photo's does.
Raster NoisyPicture(uint32_t w, uint32_t h)
{
    Raster img;
    img.Create(w, h, 24, 0);
    uint32_t state = 2463534242u;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            row[3 * x] = static_cast<uint8_t>((x / 32 * 8) ^ (state & 15));
            row[3 * x + 1] = static_cast<uint8_t>((y / 32 * 8) ^ (state >> 8 & 15));
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 64 * 8) ^ (state >> 16 & 15));
        }
    }
    return img;
}

bool Generate(const std::string& base)
{
    namespace fs = std::filesystem;
    fs::create_directories(base + "/" + kFolder);
    const std::string png = base + "/" + kBigPng, jpg = base + "/" + kPhoto;
    if (!fs::exists(png)) {
        std::printf("writing %s ...\n", png.c_str());
        std::fflush(stdout);
        Raster big = NoisyPicture(8000, 8000);
        if (!WriteEncoded(big, vex::TypePng, png)) return false;
    }
    if (!fs::exists(jpg)) {
        Raster photo = NoisyPicture(4000, 3000);
        if (!WriteEncoded(photo, vex::TypeJpg, jpg)) return false;
    }
    const std::string folder = base + "/" + kFolder;
    // "a-big.png" sorts before every "icon" file.
    const std::string first = folder + "/a-big.png";
    std::error_code ec;
    if (!fs::exists(first)) {
        fs::create_hard_link(png, first, ec);
        if (ec) fs::copy_file(png, first, ec);
    }
    Raster icon = NoisyPicture(32, 32);
    vex::MemoryStream s;
    if (!icon.Encode(&s, vex::TypeIco)) return false;
    for (int i = 0; i < kIcons; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/icon%04d.ico", i);
        const std::string path = folder + name;
        if (fs::exists(path)) continue;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.GetBuffer()), static_cast<std::streamsize>(s.Size()));
    }
    return true;
}

// A field of /proc/self/status in KiB.
long StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}

// The peak becomes the current resident size.
void ResetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// The processor time the calling thread has used, in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest wall time between two turns of the event loop, and the most
// processor time the window's thread spent between two turns: on a busy
// machine a gap also holds the time the thread waited for a core, the
// second figure only what it did.
struct GapMeter {
    QElapsedTimer clock;
    QTimer tick;
    qint64 lastTick = 0, longestGap = 0;
    double lastCpu = 0, mostWork = 0;
    std::function<void(qint64)> onTick;

    void Start()
    {
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            const double cpu = ThreadCpuMs();
            longestGap = std::max(longestGap, now - lastTick);
            mostWork = std::max(mostWork, cpu - lastCpu);
            lastTick = now;
            lastCpu = cpu;
            if (onTick) onTick(now);
        });
        clock.start();
        tick.start();
    }
    void Restart()
    {
        lastTick = clock.elapsed();
        lastCpu = ThreadCpuMs();
        longestGap = 0;
        mostWork = 0;
    }
};

// Opens path in a fresh main window once the window has settled; folder
// tells whether it is a folder (tiles measured) or a picture.
// Calls back on every paint of the object it filters.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) onPaint_();
        return false;
    }

private:
    std::function<void()> onPaint_;
};

int Measure(int argc, char** argv, const std::string& base, const std::string& path, const char* label,
            bool folder, uint32_t width, uint32_t height)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vex::SetSettingsFile(QString::fromStdString(base + "/bench-settings.ini"));
    vex::SetSearchPattern("*.*");
    vex::CMainFrame frame;
    frame.resize(1280, 1000);
    frame.show();
    vex::CChildFrame* child = frame.NewWindow(false);
    if (!child) return 1;
    vex::CIconView* editor = child->GetEditor();
    GapMeter meter;
    qint64 started = -1, shown = -1, firstTile = -1, lastTile = -1, bigTile = -1;
    qint64 blankIcon = 0;
    long rssBefore = 0;
    bool listConnected = false;
    QObject::connect(editor, &vex::CIconView::FramesChanged, [&] {
        if (started >= 0 && shown < 0 && editor->HasFrames()) shown = meter.clock.elapsed() - started;
    });
    // The picture is on screen when the canvas has painted it once.
    qint64 painted = -1;
    PaintWatch watch([&] {
        if (shown >= 0 && painted < 0) painted = meter.clock.elapsed() - started;
    });
    editor->viewport()->installEventFilter(&watch);
    const auto connectList = [&] {
        vex::CMyShellIconListView* view = child->FileList();
        if (listConnected || !view || !view->ListCtrl()) return;
        listConnected = true;
        QObject::connect(view->ListCtrl(), &vex::CIconListCtrl::listingFinished,
                         [&] { lastTile = meter.clock.elapsed() - started; });
    };
    bool finishing = false;
    meter.onTick = [&](qint64 now) {
        if (started < 0) return;
        connectList();
        vex::CMyShellIconListView* view = child->FileList();
        if (folder && firstTile < 0 && view && view->ListCtrl() && view->ListCtrl()->count() > 0)
            firstTile = now - started;
        // The big picture's tile is blank until its picture is read.
        if (folder && firstTile >= 0 && bigTile < 0 && view && view->ListCtrl()) {
            const QListWidgetItem* big = view->ListCtrl()->item(0);
            if (big && big->text() == QStringLiteral("a-big.png")) {
                const qint64 icon = big->icon().cacheKey();
                if (blankIcon == 0) blankIcon = icon;
                else if (icon != blankIcon) bigTile = now - started;
            }
        }
        const bool done = painted >= 0 && (!folder || (lastTile >= 0 && bigTile >= 0));
        if (done && !finishing) {
            finishing = true;
            // A few more turns of the loop: the first paint of the picture counts.
            QTimer::singleShot(300, &app, &QApplication::quit);
        }
    };
    QTimer::singleShot(500, &app, [&] {
        ResetPeak();
        rssBefore = StatusKilobytes("VmRSS");
        meter.Restart();
        started = meter.clock.elapsed();
        frame.OpenPath(QString::fromStdString(path));
        connectList();
    });
    QTimer::singleShot(120000, &app, &QApplication::quit);
    meter.Start();
    app.exec();
    const long peak = StatusKilobytes("VmHWM");
    const double budget = 1.5 * double(width) * double(height) * 4.0 / 1024.0;
    // What the editor's reading costs on its own, in this process with the
    // file cached as it was for the open: the decode, then the colour counts
    // the histogram bar shows.
    QElapsedTimer alone;
    alone.start();
    vex::LoadedImage read = vex::ReadForEditor(QString::fromStdString(path), 0);
    const qint64 decodeMs = alone.restart();
    if (!read.frames.frames.empty()) vex::CountHistogram(read.frames.frames.front());
    const qint64 countMs = alone.elapsed();
    if (!folder)
        std::printf("%-34s decode alone %6lld ms, colour counts %4lld ms; the picture painted %6lld ms after the "
                    "open (target %6.0f ms: 1.3 x decode + 100)\n",
                    label, static_cast<long long>(decodeMs), static_cast<long long>(countMs),
                    static_cast<long long>(painted), 1.3 * double(decodeMs) + 100.0);
    if (folder)
        std::printf("%-34s first tile %6lld ms  last tile %6lld ms  big picture's tile %6lld ms  picture shown "
                    "%6lld ms  longest event-loop gap %5lld ms (most work between turns %5.0f ms)  peak above "
                    "before %7ld KiB (budget %7.0f KiB)\n",
                    label, static_cast<long long>(firstTile), static_cast<long long>(lastTile),
                    static_cast<long long>(bigTile), static_cast<long long>(shown),
                    static_cast<long long>(meter.longestGap), meter.mostWork, peak - rssBefore, budget);
    else
        std::printf("%-34s picture shown %6lld ms  longest event-loop gap %5lld ms (most work between turns "
                    "%5.0f ms)  peak above before %7ld KiB (budget %7.0f KiB)  before %ld KiB\n",
                    label, static_cast<long long>(shown), static_cast<long long>(meter.longestGap), meter.mostWork,
                    peak - rssBefore, budget, rssBefore);
    std::fflush(stdout);
    return shown >= 0 ? 0 : 1;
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
    std::string base = (std::filesystem::temp_directory_path() / "vexmira-load-bench").string();
    if (argc > 1) base = argv[1];
    if (InChild([&] { return Generate(base) ? 0 : 1; }) != 0) {
        std::fprintf(stderr, "cannot write the files under %s\n", base.c_str());
        return 1;
    }
    int status = 0;
    for (int round = 0; round < 2; ++round) {
        status |= InChild([&] {
            return Measure(argc, argv, base, base + "/" + kBigPng, "PNG 8000x8000 in the editor", false, 8000, 8000);
        });
        status |= InChild([&] {
            return Measure(argc, argv, base, base + "/" + kPhoto, "JPEG 4000x3000 in the editor", false, 4000, 3000);
        });
        status |= InChild([&] {
            return Measure(argc, argv, base, base + "/" + kFolder, "2000 icons, 8000x8000 PNG first", true, 8000,
                           8000);
        });
    }
    return status;
}
