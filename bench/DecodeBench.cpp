// Reading the library-backed formats, run by hand (never by ctest):
//   build/bench/vexmira-decode-bench [--files DIR] [--write-only] [Google Benchmark flags]
// Writes a 4000 x 3000 and a 256 x 256 JPEG and a 4000 x 3000 Deflate TIFF
// (RGB and RGBA) into DIR (by default vexmira-decode-bench under the
// temporary folder; never the source tree) and times our reader on each
// beside the bare library loop on the same bytes: libjpeg's scanlines into
// one scratch row, libtiff's decoded strips into one scratch strip. The bare
// loop is the floor any reader of that library pays; the same loop keeping
// every row in a whole picture of fresh memory is the floor of one that
// returns the picture.
// bench/library_compare times Pillow and ImageMagick on the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <tiffio.h>

#include "image/ImageType.h"
#include "image/MemoryStream.h"
#include "image/Raster.h"

namespace {

using vex::Raster;

std::string gFolder;

struct Sample {
    const char* name;
    uint32_t width, height;
    uint32_t type;
    bool alpha;
};

const Sample kSamples[] = {
    {"photo.jpg", 4000, 3000, vex::TypeJpg, false},
    {"icon.jpg", 256, 256, vex::TypeJpg, false},
    {"photo.tif", 4000, 3000, vex::TypeTif, false},
    {"photo-alpha.tif", 4000, 3000, vex::TypeTif, true},
};

std::string PathOf(const Sample& s) { return gFolder + "/" + s.name; }

// Smooth gradients with a fine texture, so neither codec meets a trivial picture.
bool WriteSample(const Sample& s)
{
    const std::string path = PathOf(s);
    if (std::filesystem::exists(path)) return true;
    Raster img;
    if (!img.Create(s.width, s.height, 24, s.type) || (s.alpha && !img.AlphaCreate())) return false;
    for (uint32_t y = 0; y < s.height; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < s.width; ++x) {
            row[3 * x] = static_cast<uint8_t>(((x * 7) ^ (y * 13)) & 0x3F) + static_cast<uint8_t>(x * 191 / s.width);
            row[3 * x + 1] = static_cast<uint8_t>(y * 255 / s.height);
            row[3 * x + 2] = static_cast<uint8_t>((x + y) * 255 / (s.width + s.height));
        }
        if (s.alpha)
            for (uint32_t x = 0; x < s.width; ++x) img.AlphaGetPointer()[uint64_t{y} * s.width + x] = uint8_t(x + y);
    }
    vex::MemoryStream out;
    if (!img.Encode(&out, s.type)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<std::streamsize>(out.Size()));
    return static_cast<bool>(file);
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_Ours(benchmark::State& state, const Sample* s)
{
    const std::vector<uint8_t> bytes = ReadAll(PathOf(*s));
    for (auto _ : state) {
        vex::MemoryStream in(bytes.data(), bytes.size());
        Raster img;
        if (!img.Decode(&in, s->type)) state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
}

void BM_BareJpeg(benchmark::State& state, const Sample* s)
{
    const std::vector<uint8_t> bytes = ReadAll(PathOf(*s));
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        std::vector<uint8_t> row(size_t{cinfo.output_width} * cinfo.output_components);
        JSAMPROW rows[1] = {row.data()};
        while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(row.data());
    }
}

// The same loop with every row kept in a whole picture of fresh memory, as
// any reader that returns the picture must: the floor for ours.
void BM_BareJpegFrame(benchmark::State& state, const Sample* s)
{
    const std::vector<uint8_t> bytes = ReadAll(PathOf(*s));
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        const size_t stride = size_t{cinfo.output_width} * cinfo.output_components;
        auto* frame = static_cast<uint8_t*>(std::calloc(stride * cinfo.output_height, 1));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {frame + stride * cinfo.output_scanline};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(frame);
        std::free(frame);
    }
}

void BM_BareTiff(benchmark::State& state, const Sample* s)
{
    const std::string path = PathOf(*s);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "rm");
        if (!tif) {
            state.SkipWithError("cannot open");
            break;
        }
        std::vector<uint8_t> strip(static_cast<size_t>(TIFFStripSize(tif)));
        for (tstrip_t i = 0; i < TIFFNumberOfStrips(tif); ++i)
            TIFFReadEncodedStrip(tif, i, strip.data(), static_cast<tmsize_t>(strip.size()));
        TIFFClose(tif);
        benchmark::DoNotOptimize(strip.data());
    }
}

// The strips decoded straight into a whole picture of fresh memory.
void BM_BareTiffFrame(benchmark::State& state, const Sample* s)
{
    const std::string path = PathOf(*s);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "rm");
        if (!tif) {
            state.SkipWithError("cannot open");
            break;
        }
        const auto stripBytes = static_cast<size_t>(TIFFStripSize(tif));
        const size_t strips = TIFFNumberOfStrips(tif);
        auto* frame = static_cast<uint8_t*>(std::calloc(stripBytes * strips, 1));
        for (tstrip_t i = 0; i < strips; ++i)
            TIFFReadEncodedStrip(tif, i, frame + stripBytes * i, static_cast<tmsize_t>(stripBytes));
        TIFFClose(tif);
        benchmark::DoNotOptimize(frame);
        std::free(frame);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool writeOnly = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) gFolder = argv[++i];
        else if (std::strcmp(argv[i], "--write-only") == 0) writeOnly = true;
        else rest.push_back(argv[i]);
    }
    if (gFolder.empty()) gFolder = (std::filesystem::temp_directory_path() / "vexmira-decode-bench").string();
    std::filesystem::create_directories(gFolder);
    for (const Sample& s : kSamples) {
        if (!WriteSample(s)) {
            std::fprintf(stderr, "cannot write %s\n", PathOf(s).c_str());
            return 1;
        }
    }
    if (writeOnly) return 0;
    TIFFSetWarningHandler(nullptr);
    for (const Sample& s : kSamples) {
        benchmark::RegisterBenchmark((std::string("Ours/") + s.name).c_str(), BM_Ours, &s)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark((std::string("BareLibrary/") + s.name).c_str(),
                                     s.type == vex::TypeJpg ? BM_BareJpeg : BM_BareTiff, &s)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark((std::string("BareFrame/") + s.name).c_str(),
                                     s.type == vex::TypeJpg ? BM_BareJpegFrame : BM_BareTiffFrame, &s)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
