// Encoding pictures as the program saves them, run by hand (never by ctest):
//   build/bench/vexmira-encode-timing [--repeat N] [--all-frames] FILE...
// Reads each file's first picture, or with --all-frames every picture
// through the frame reader (not timed), then writes it back in the format
// its name says, into memory, N times (every picture through the frame
// writer, as the editor saves an icon or animation); prints per file the
// best and the median CPU seconds of one encode and the encoded size.
// bench/compare sets it beside Pillow and ImageMagick.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "image/MemoryStream.h"
#include "image/Raster.h"

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first picture alone, as a list of one.
bool Load(const std::string& path, uint32_t type, vex::FrameList& list)
{
    vex::Raster image;
    if (!image.Load(path.c_str(), type)) {
        list.error = image.GetLastError();
        return false;
    }
    list.frames.push_back(std::move(image));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 5;
    bool allFrames = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--all-frames") == 0) allFrames = true;
        else files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: vexmira-encode-timing [--repeat N] [--all-frames] FILE...\n");
        return 2;
    }
    int status = 0;
    for (const std::string& path : files) {
        const uint32_t type = vex::TypeFromName(path);
        vex::FrameList list;
        if (allFrames ? !vex::ReadFrames(path, type, list) : !Load(path, type, list)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), list.error.c_str());
            status = 1;
            continue;
        }
        std::vector<vex::Raster*> frames;
        for (vex::Raster& f : list.frames) frames.push_back(&f);
        std::vector<double> times;
        size_t bytes = 0;
        for (int r = 0; r < repeat; ++r) {
            vex::MemoryStream out;
            std::string error;
            const double start = CpuSeconds();
            const bool written = allFrames ? vex::EncodeFrameList(out, type, frames, {}, error)
                                           : frames[0]->Encode(&out, type);
            if (!written) {
                std::fprintf(stderr, "%s: cannot write: %s\n", path.c_str(),
                             allFrames ? error.c_str() : frames[0]->GetLastError());
                status = 1;
                break;
            }
            times.push_back(CpuSeconds() - start);
            bytes = out.Size();
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        std::printf("%s\t%zu\t%.6f\t%.6f\n", path.c_str(), bytes, times.front(), times[times.size() / 2]);
    }
    return status;
}
