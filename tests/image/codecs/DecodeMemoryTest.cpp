// Files that declare far more pixels than their data can give (the fuzz
// regression seeds of each reader): every reader refuses them, or reads
// them, within a small amount of memory, at the memory cap the program runs
// with. Each file is read in a child process
// whose peak resident memory is measured around the read.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "image/Limits.h"
#include "image/Raster.h"
#include "image/Shrink.h"
#include "image/files/FramePreview.h"

namespace vex {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far below what any of the files declares (a gigabyte and more), far above
// what reading their data takes.
constexpr long kMostGrowthKiB = 64 * 1024;

enum class Route { Open, Preview };

// Reads the file the way the route does: opening it in the editor (the
// reader guesses from the content), or its tile and thumbnail (the picture
// for a side of 128, shrunk to it).
void Read(const std::string& path, Route route)
{
    if (route == Route::Open) {
        Raster image;
        (void)image.Load(path.c_str(), TypeUnknown);
        return;
    }
    PreviewRequest request;
    request.side = 128;
    request.guessUnnamed = true;
    std::string error;
    (void)ReadPreviews(
        path, std::filesystem::path(path).filename().string(), request,
        [](int, Raster& picture) { return ShrinkTo(picture, 128); }, error);
}

// How much the peak resident memory of a child grew while it read the file,
// in KiB; -1 when the child did not come back.
long PeakGrowthKiB(const std::string& path, Route route)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        Read(path, route);
        ::getrusage(RUSAGE_SELF, &after);
        const long grown = after.ru_maxrss - before.ru_maxrss;
        const bool sent = ::write(fds[1], &grown, sizeof grown) == static_cast<ssize_t>(sizeof grown);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    long grown = -1;
    if (pid < 0 || ::read(fds[0], &grown, sizeof grown) != static_cast<ssize_t>(sizeof grown)) grown = -1;
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return grown;
}

TEST(DecodeMemory, FilesClaimingMorePixelsThanTheirDataStayWithinASmallBound)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own memory hides the readers' figures";
    SetRasterMemoryLimit(kMaxImageBytes);
    const std::filesystem::path seeds = std::filesystem::path(VEXMIRA_SOURCE_DIR) / "fuzz" / "regressions";
    const char* const files[] = {
        // an interlaced image block of 28691 x 54223 over 8 KB of codes
        "gif/block-claims-1g5-pixels-interlaced.gif",
        // blocks of billions of pixels, read through guessing
        "gif/blocks-claim-billions-of-pixels-guessed.gif",
        // a screen of 816 x 65281 from 6 KB
        "gif/screen-53m-pixels-from-6kb.gif",
        "gif/frame-claims-1g-pixels.gif",
        // 29000 x 29000 declared over a few bytes, in every other reader
        "bmp/24-bit-29000-square-from-64-bytes.bmp",
        "ico/bitmap-entry-29000-square-without-pixels.ico",
        "ico/png-entry-29000-square-from-100-bytes.ico",
        "png/29000-square-from-100-bytes.png",
        "tga/29000-square-from-16-bytes.tga",
        "tga/rle-29000-square-from-20-bytes.tga",
        "pcx/29000-square-from-16-bytes.pcx",
        "wbmp/29000-square-from-16-bytes.wbmp",
        "xcur/image-29000-square-past-the-end.xcur",
        "j2k/29000-square-from-16-bytes.ppm",
        "j2k/29000-square-from-16-bytes.pgx",
        "j2k/29000-square-from-12-bytes.ras",
        "j2k/flat-29000-square-in-113-bytes.j2k",
        "jpg/baseline-29000-square-from-376-bytes.jpg",
        "jpg/progressive-29000-square-from-376-bytes.jpg",
        "tif/strip-of-841mb-from-16-bytes.tif",
        "tif/packbits-strip-of-841mb-from-16-bytes.tif",
    };
    for (const char* name : files) {
        const std::string path = (seeds / name).string();
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        for (Route route : {Route::Open, Route::Preview}) {
            const long grown = PeakGrowthKiB(path, route);
            const char* how = route == Route::Open ? "opened" : "previewed";
            EXPECT_GE(grown, 0) << name << " " << how << ": the reading child did not come back";
            EXPECT_LE(grown, kMostGrowthKiB) << name << " " << how << ": peak memory grew by " << grown << " KiB";
        }
    }
}

} // namespace
} // namespace vex
