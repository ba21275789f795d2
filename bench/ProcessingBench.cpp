// Timings of representative operations on a 256 x 256 icon (24 bits plus
// alpha) and a 4000 x 3000 photo. Not a test: run it by hand, briefly.
//   vexmira-bench --benchmark_filter=Median

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "image/Raster.h"
#include "processing/Colour.h"
#include "processing/Filters.h"
#include "processing/Geometry.h"
#include "processing/OperationTable.h"
#include "processing/Resize.h"
#include "processing/Tone.h"

namespace {

using vex::Raster;
using vex::ResizeMethod;

// Smooth gradients with some texture, the same recipe the comparison
// script draws for the other libraries.
Raster MakeImage(uint32_t w, uint32_t h, bool alpha)
{
    Raster img;
    img.Create(w, h, 24, vex::TypeBmp);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* p = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            p[0] = static_cast<uint8_t>((x * 255) / w);
            p[1] = static_cast<uint8_t>((y * 255) / h);
            p[2] = static_cast<uint8_t>(((x * 7) ^ (y * 13)) & 0xFF);
        }
    }
    if (alpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) img.AlphaSet(x, y, static_cast<uint8_t>((x + y) & 0xFF));
    }
    return img;
}

const Raster& Icon()
{
    // Built once, on the first call, and shared by every benchmark after that; Run asks for it
    // before its timed loop, so drawing the picture is never timed.
    static const Raster img = MakeImage(256, 256, true);
    return img;
}

const Raster& Photo()
{
    static const Raster img = MakeImage(4000, 3000, false);
    return img;
}

using Op = std::function<bool(Raster& img, bool photo)>;

// Looks the preset up by name and, if no name matches, falls back to the first preset in the
// table.
const vex::proc::KernelPreset& Preset(const char* name)
{
    for (const auto& p : vex::proc::KernelPresets())
        if (std::string(p.name) == name) return p;
    return vex::proc::KernelPresets().front();
}

// Operations with a destination leave the source alone; the others run on
// a fresh copy made outside the timed part.
void Run(benchmark::State& state, bool photo, bool needsCopy, const Op& op)
{
    const Raster& src = photo ? Photo() : Icon();
    // The working raster starts as a copy, so the operations that write to a destination read the
    // same untouched source on every turn.
    Raster work(src);
    for (auto _ : state) {
        if (needsCopy) {
            // The copy back from the source is kept out of the timing, so each in-place operation
            // starts from the original pixels.
            state.PauseTiming();
            work.Copy(src);
            state.ResumeTiming();
        }
        // An operation that returns false ends this benchmark with an error.
        if (!op(work, photo)) state.SkipWithError("operation failed");
        benchmark::DoNotOptimize(work.GetBits());
    }
    // Items are source pixels, so the rate is pixels per second; for example, 10 turns on the
    // photo give 10 x 4000 x 3000 = 120,000,000 items. The int64_t widening keeps the product from
    // overflowing 32 bits.
    state.SetItemsProcessed(state.iterations() * int64_t{src.GetWidth()} * src.GetHeight());
}

void RegisterAll()
{
    struct Entry {
        const char* name;
        bool needsCopy;
        Op op;
    };
    // Icons are enlarged (the interpolating paths), photos reduced.
    auto resize = [](int method) {
        return [method](Raster& img, bool photo) {
            Raster dest;
            return photo ? Resize(img, 1000, 750, method, &dest) : Resize(img, 512, 512, method, &dest);
        };
    };
    const Entry entries[] = {
        {"ResizeBilinear", false, resize(ResizeMethod::Bilinear)},
        {"ResizeNearest", false, resize(ResizeMethod::NearestPixel)},
        {"ResizeBicubic", false, resize(ResizeMethod::Bicubic)},
        {"Rotate30", false,
         [](Raster& img, bool) {
             Raster dest;
             return Rotate(img, 30, &dest);
         }},
        {"Sharpen3x3", true,
         [](Raster& img, bool) {
             const auto& p = Preset("Sharpen");
             return KernelFilter(img, p.kernel.data(), p.size, p.divisor, p.offset);
         }},
        {"Gaussian5x5", true,
         [](Raster& img, bool) {
             const auto& p = Preset("Gaussian5x5");
             return KernelFilter(img, p.kernel.data(), p.size, p.divisor, p.offset);
         }},
        {"Median5", true, [](Raster& img, bool) { return Median(img, 5); }},
        {"Gamma2.2", true, [](Raster& img, bool) { return Gamma(img, 2.2f); }},
        {"HistogramEqualize", true, [](Raster& img, bool) { return HistogramEqualize(img); }},
        // The four tables the histogram bar draws, counted at every change of the frame.
        {"HistogramCount", false,
         [](Raster& img, bool) {
             int32_t red[256], green[256], blue[256], grey[256];
             // Histogram fills the four 256-entry tables; a count above zero counts as success.
             return Histogram(img, red, green, blue, grey, 0) > 0;
         }},
        {"DecreaseBpp8Diffusion", true, [](Raster& img, bool) { return img.DecreaseBpp(8, true); }},
    };
    // Each entry is registered twice, once for each picture, for example "Median5/icon256" and
    // "Median5/photo4000x3000". The lambda captures the entry and the flag by value because the
    // entries array ends with this function. UseRealTime reports wall time.
    for (const auto& e : entries)
        for (bool photo : {false, true}) {
            const std::string name = std::string(e.name) + (photo ? "/photo4000x3000" : "/icon256");
            benchmark::RegisterBenchmark(name.c_str(), [e, photo](benchmark::State& s) { Run(s, photo, e.needsCopy, e.op); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

} // namespace

int main(int argc, char** argv)
{
    // Registration has to happen before RunSpecifiedBenchmarks, which runs only what has been
    // registered by then.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Any argument the library does not recognise stops the program with status 1 before anything
    // runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
