// Decoding files as the program does, run by hand (never by ctest):
//   build/bench/vexmira-decode-timing [--repeat N] [--all-frames] FILE...
// Prints, per file, the best and the median CPU seconds of one decode: the
// first frame through Raster::Load by default, every frame through the frame
// reader (the path of the editor and `vexmira-tool info`) with --all-frames.
// bench/decode_compare runs it beside Pillow and ImageMagick.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "image/files/FrameReader.h"
#include "image/ImageType.h"
#include "image/Raster.h"

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One decode; false with the error printed when the file does not read.
bool DecodeOnce(const std::string& path, bool allFrames, size_t& frames)
{
    const uint32_t type = vex::TypeFromName(path);
    if (allFrames) {
        vex::FrameList list;
        if (!vex::ReadFrames(path, type, list)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), list.error.c_str());
            return false;
        }
        frames = list.frames.size();
        return true;
    }
    vex::Raster image;
    if (!image.Load(path.c_str(), type)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), image.GetLastError());
        return false;
    }
    frames = 1;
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
        std::fprintf(stderr, "usage: vexmira-decode-timing [--repeat N] [--all-frames] FILE...\n");
        return 2;
    }
    int status = 0;
    for (const std::string& path : files) {
        std::vector<double> times;
        size_t frames = 0;
        for (int r = 0; r < repeat; ++r) {
            const double start = CpuSeconds();
            if (!DecodeOnce(path, allFrames, frames)) {
                status = 1;
                break;
            }
            times.push_back(CpuSeconds() - start);
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        std::printf("%s\t%zu\t%.6f\t%.6f\n", path.c_str(), frames, times.front(), times[times.size() / 2]);
    }
    return status;
}
