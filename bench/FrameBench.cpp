// Reading every frame of a GIF animation, run by hand (never by ctest):
//   build/bench/vexmira-frame-bench [--files DIR] [--write-only] [Google Benchmark flags]
// Writes 256 x 256 animations of 50, 100 and 200 frames into DIR (by default
// vexmira-frame-bench under the temporary folder; never the source tree) and
// times the frame reader on each and the editor opening each (CIconView's
// SetImage, which reads through the frame reader and keeps the frames). The
// time per frame should stay flat as the frame count grows.
// --write-only writes the files and stops.
// bench/frame_tool_timing.sh times `vexmira-tool info` on the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "editor/IconView.h"
#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "platform/Settings.h"

namespace {

using vex::Raster;

constexpr int kFrameCounts[] = {50, 100, 200};
std::string gFolder;

std::string AnimationPath(int frames) { return gFolder + "/anim-" + std::to_string(frames) + ".gif"; }

// Full-size frames of a moving pattern, each with a corner left transparent
// so every frame is composed over the one before.
bool WriteAnimation(int count)
{
    const std::string path = AnimationPath(count);
    if (std::filesystem::exists(path)) return true;
    std::vector<Raster> frames(static_cast<size_t>(count));
    std::vector<Raster*> list;
    for (int k = 0; k < count; ++k) {
        Raster& f = frames[static_cast<size_t>(k)];
        if (!f.Create(256, 256, 8, vex::TypeGif)) return false;
        for (uint32_t i = 0; i < 256; ++i)
            f.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 3));
        for (uint32_t y = 0; y < 256; ++y) {
            uint8_t* row = f.GetBits(y);
            for (uint32_t x = 0; x < 256; ++x)
                row[x] = x < 32 && y < 32 ? 0 : static_cast<uint8_t>(1 + (x / 4 + y / 8 + 3 * k) % 255);
        }
        f.SetTransIndex(0);
        f.SetFrameDelay(4);
        list.push_back(&f);
    }
    vex::WriteOptions options;
    options.gifDisposal = 1;
    std::string error;
    if (vex::WriteFrames(path, vex::TypeGif, list, options, error)) return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
}

void BM_ReadAllFrames(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = AnimationPath(count);
    for (auto _ : state) {
        vex::FrameList list;
        if (!vex::ReadFrames(path, vex::TypeGif, list) || list.frames.size() != static_cast<size_t>(count)) {
            state.SkipWithError("the animation did not read whole");
            return;
        }
        benchmark::DoNotOptimize(list.frames.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_frame"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadAllFrames)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EditorOpens(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString path = QString::fromStdString(AnimationPath(count));
    vex::CIconView view;
    for (auto _ : state) {
        if (!view.SetImage(path) || view.FrameCount() != static_cast<uint32_t>(count)) {
            state.SkipWithError("the editor did not open the whole animation");
            return;
        }
        view.StopAnimation();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_frame"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditorOpens)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    gFolder = (std::filesystem::temp_directory_path() / "vexmira-frame-bench").string();
    std::vector<char*> rest = {argv[0]};
    bool writeOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) gFolder = argv[++i];
        else if (std::strcmp(argv[i], "--write-only") == 0) writeOnly = true;
        else rest.push_back(argv[i]);
    }
    std::error_code ec;
    std::filesystem::create_directories(gFolder, ec);
    for (int count : kFrameCounts)
        if (!WriteAnimation(count)) return 1;
    if (writeOnly) return 0;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QTemporaryDir settings;
    vex::SetSettingsFile(settings.filePath("Vexmira.ini"));
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
