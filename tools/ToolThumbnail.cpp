// vexmira-tool thumbnail [-s SIZE] [-t SECONDS] INPUT OUTPUT.png: the desktop thumbnailer.
// File managers run it on whatever lands in a download folder, so the input
// size and the raster memory are capped before anything is read, and a
// failure leaves no output file (the PNG is written to a temporary file and
// renamed).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <thread>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "image/ByteStream.h"
#include "image/FileStream.h"
#include "image/files/FramePreview.h"
#include "image/Limits.h"
#include "image/Shrink.h"
#include "tools/Tool.h"

namespace vex::tool {
namespace {

constexpr uint64_t kThumbnailMaxFileBytes = 64ull * 1024 * 1024;
constexpr uint64_t kThumbnailRasterBytes = 256ull * 1024 * 1024;
constexpr long kDefaultSize = 128;
constexpr long kDefaultTimeoutSeconds = 20;

bool EndsWithPng(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

int Fail(const std::string& path, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", path.c_str(), text.c_str());
    return 1;
}

} // namespace

// Decodes the picture that stands for the file and brings it to RGBA at most
// `size` wide and high; returns an error text, empty on success.
std::string PrepareThumbnail(const std::string& in, std::vector<uint8_t>& bytes, uint32_t size, Raster& image)
{
    std::string error;
    PreviewRequest request;
    request.side = size;
    // File managers ask only about files of our types, whatever their names.
    request.guessUnnamed = true;
    if (!ReadPreview(bytes.data(), bytes.size(), in, request, image, error)) return error;
    bytes.clear();
    bytes.shrink_to_fit();
    // Shrunk first: the colours of a big paletted picture are then made only
    // at the thumbnail's size.
    if (!ShrinkTo(image, size)) return image.GetLastError()[0] ? image.GetLastError() : "cannot scale the image";
    if (!ToRgbAlpha(image)) return image.GetLastError()[0] ? image.GetLastError() : "cannot convert the colours";
    // Always RGBA, so that every thumbnail reads the same way.
    if (!image.AlphaIsValid()) {
        if (!image.AlphaCreate()) return "cannot create the alpha plane";
        image.AlphaSet(uint8_t{255});
    }
    return {};
}

int Thumbnail(int argc, char** argv)
{
    long size = kDefaultSize;
    long timeout = kDefaultTimeoutSeconds;
    std::vector<std::string> paths;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-s" || a == "--size") {
            char* end = nullptr;
            const char* v = i + 1 < argc ? argv[++i] : nullptr;
            size = v ? std::strtol(v, &end, 10) : 0;
            if (!v || !end || *end || size < 1 || size > 4096) {
                std::fprintf(stderr, "vexmira-tool: -s needs a size from 1 to 4096\n");
                return 2;
            }
        } else if (a == "-t" || a == "--timeout") {
            char* end = nullptr;
            const char* v = i + 1 < argc ? argv[++i] : nullptr;
            timeout = v ? std::strtol(v, &end, 10) : 0;
            if (!v || !end || *end || timeout < 1 || timeout > 600) {
                std::fprintf(stderr, "vexmira-tool: -t needs a number of seconds from 1 to 600\n");
                return 2;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vexmira-tool: unknown option for thumbnail\n");
            return 2;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "vexmira-tool: thumbnail needs INPUT and OUTPUT\n");
        return 2;
    }
    const std::string& in = paths[0];
    const std::string& out = paths[1];
    // The output is always PNG; another extension would lie about its content.
    if (!EndsWithPng(out)) {
        std::fprintf(stderr, "vexmira-tool: the thumbnail OUTPUT must be a .png file\n");
        return 2;
    }
    SetRasterMemoryLimit(kThumbnailRasterBytes);

    std::error_code ec;
    if (!std::filesystem::is_regular_file(in, ec)) return Fail(in, "not a regular file");
    const uint64_t fileSize = std::filesystem::file_size(in, ec);
    if (ec) return Fail(in, "cannot read the file size");
    if (fileSize > kThumbnailMaxFileBytes) return Fail(in, "too large for a thumbnail");
    std::vector<uint8_t> bytes;
    {
        FileStream file(in.c_str(), "rb");
        if (!file.IsOpen()) return Fail(in, "cannot open the file");
        bytes.resize(static_cast<size_t>(fileSize));
        if (fileSize && !file.ReadExact(bytes.data(), bytes.size())) return Fail(in, "cannot read the file");
    }

    // Decoding runs on its own thread under a wall-clock limit: whatever a
    // hostile file makes a reader do, the file manager gets an answer in time.
    // Nothing is written before the work is done, so a timeout leaves no file.
    struct Work {
        Raster image;
        std::string error;
        std::vector<uint8_t> bytes;
        std::promise<void> done;
    };
    auto work = std::make_shared<Work>();
    work->bytes = std::move(bytes);
    std::future<void> finished = work->done.get_future();
    std::thread reader([work, in, size] {
        try {
            if (const char* stall = std::getenv("VEXMIRA_THUMBNAIL_TEST_STALL_MS"))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(stall)));
            work->error = PrepareThumbnail(in, work->bytes, static_cast<uint32_t>(size), work->image);
        } catch (const std::exception&) {
            work->error = "out of memory";
        }
        work->done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(timeout)) != std::future_status::ready) {
        Fail(in, "timed out");
        std::fflush(stderr);
        std::_Exit(1); // the reader thread cannot be stopped from outside
    }
    // The reader may still be releasing what it used (fonts of the metafile
    // player among them); the process must not exit under it.
    reader.join();
    if (!work->error.empty()) return Fail(in, work->error);
    Raster& image = work->image;
    if (!image.Save(out.c_str(), TypePng))
        return Fail(out, image.GetLastError()[0] ? image.GetLastError() : "cannot write the file");
    return 0;
}

} // namespace vex::tool
