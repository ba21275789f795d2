// Copying a frame (24 bits plus alpha) to the clipboard's formats, and
// reading it back as a paste does, at 256 x 256 and 2048 x 2048.
// Not a test: run it by hand.  vexmira-clipboard-bench

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QGuiApplication>
#include <QMimeData>

#include "editor/ClipboardFormats.h"

namespace {

// Builds a 24-bit square frame with an alpha channel whose colours and alpha vary from pixel to
// pixel; the uint8_t casts wrap every 256 pixels, and at pixel (3, 5) the alpha is 3 + 5 = 8.
vex::Raster MakeFrame(uint32_t side)
{
    vex::Raster img;
    img.Create(side, side, 24);
    img.AlphaCreate();
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            img.SetPixelColor(x, y, vex::MakeRgb(uint8_t(x), uint8_t(y), uint8_t((x * 7) ^ (y * 13))));
            img.AlphaSet(x, y, uint8_t((x + y) & 0xFF));
        }
    return img;
}

void BM_Copy(benchmark::State& state)
{
    // The frame is built once, outside the timed loop, so only the copy is measured.
    const vex::Raster frame = MakeFrame(uint32_t(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<QMimeData> data = vex::MakeClipboardData(frame);
        benchmark::DoNotOptimize(data.get());
    }
}

void BM_PasteOurs(benchmark::State& state)
{
    // The clipboard data is made once with every format the copy writes; each iteration times only
    // the read back.
    const std::unique_ptr<QMimeData> data = vex::MakeClipboardData(MakeFrame(uint32_t(state.range(0))));
    for (auto _ : state) {
        std::optional<vex::Raster> picture = vex::PictureFromClipboard(*data);
        benchmark::DoNotOptimize(picture->GetDIB());
    }
}

void BM_PastePngOnly(benchmark::State& state)
{
    // Only the image/png entry of the full data is copied into a fresh QMimeData, so the paste has
    // just the PNG to read.
    const std::unique_ptr<QMimeData> ours = vex::MakeClipboardData(MakeFrame(uint32_t(state.range(0))));
    QMimeData png;
    png.setData(QStringLiteral("image/png"), ours->data(QStringLiteral("image/png")));
    for (auto _ : state) {
        std::optional<vex::Raster> picture = vex::PictureFromClipboard(png);
        benchmark::DoNotOptimize(picture->GetDIB());
    }
}

// Each argument is the frame's side in pixels.
BENCHMARK(BM_Copy)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOurs)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PastePngOnly)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A platform the caller already chose is kept; otherwise offscreen lets the benchmark run
    // without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
