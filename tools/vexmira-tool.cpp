// vexmira-tool: the command-line face of the image core.
//   info [--json] FILE...
//   convert IN OUT [--frame N] [--all-frames] [--type EXT] [--quality Q] [--gif-truecolour]
//   extract PROGRAM OUTDIR
//   apply IN OUT OPERATION [PARAM...] [--frame N]; apply --list
//   thumbnail [-s SIZE] [-t SECONDS] INPUT OUTPUT.png
//   theme SOURCE OUTDIR --to x11|windows|hyprcursor [--sizes LIST] [--name NAME] [--progress]
// Exit status: 0 success, 1 failure (reason on standard error), 2 usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "image/codecs/metafile/RasterWMF.h"
#include "tools/Tool.h"

namespace {

using namespace vex;

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// The usage on standard error, after a reason; asked for, on standard output.
int Usage(const char* message = nullptr, std::FILE* to = stderr)
{
    // The reason always goes to standard error. The usage goes to `to`, which main sets to
    // standard output when help is asked for.
    if (message) std::fprintf(stderr, "vexmira-tool: %s\n", message);
    std::fprintf(to,
                 "usage: vexmira-tool info [--json] FILE...\n"
                 "       vexmira-tool convert IN OUT [--frame N] [--all-frames] [--type EXT] [--quality Q]\n"
                 "                            [--gif-truecolour]\n"
                 "       vexmira-tool extract PROGRAM OUTDIR\n"
                 "       vexmira-tool apply IN OUT OPERATION [PARAM...] [--frame N] | apply --list\n"
                 "       vexmira-tool thumbnail [-s SIZE] [-t SECONDS] INPUT OUTPUT.png\n"
                 "       vexmira-tool theme SOURCE OUTDIR --to x11|windows|hyprcursor [--sizes LIST] [--name NAME]\n"
                 "                          [--progress]\n");
    return kUsage;
}

// Accepts only a whole base-10 number inside [lo, hi], leaving out unchanged otherwise. Empty text
// (end == text), trailing characters as in "5x" and values that overflow long all fail.
bool ParseInt(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so it is cleared first.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A lone "-" counts as a file name. Every file is printed even after one fails, and the status is
// 1 if any failed.
int Info(int argc, char** argv)
{
    bool json = false;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) json = true;
        else if (argv[i][0] == '-' && argv[i][1]) return Usage("unknown option for info");
        else files.emplace_back(argv[i]);
    }
    if (files.empty()) return Usage("info needs at least one file");
    bool allOk = true;
    // PrintInfo comes before &&, so an earlier failure never skips the later files.
    for (const auto& f : files) allOk = tool::PrintInfo(f, json) && allOk;
    return allOk ? kOk : kFailed;
}

// Writes the frames to `out` as `type`; false, with the reason on standard
// error, when it cannot.
bool WriteList(const std::string& out, uint32_t type, std::vector<Raster>& frames, const WriteOptions& options)
{
    // Refused before anything is written: a list of two or more frames needs a type with a
    // frame-list writer.
    if (frames.size() > 1 && !HasFrameListWriter(type)) {
        std::fprintf(stderr, "%s: the %s format has no multi-frame writer; use --frame N\n", out.c_str(),
                     TypeExtension(type, 0).c_str());
        return false;
    }
    // WriteFrames takes pointers into frames, so frames must not grow or shrink before it returns.
    std::vector<Raster*> list;
    for (auto& f : frames) list.push_back(&f);
    std::string error;
    if (WriteFrames(out, type, list, options, error)) return true;
    std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    return false;
}

// Reads either one frame with Raster::Load (--frame N, default 0) or, with --all-frames, every
// frame through ReadAllFrames, then writes them with WriteList. The output type comes from --type
// when given, else from OUT's name: "--type jpg" gives TypeFromName("x.jpg").
int Convert(int argc, char** argv)
{
    std::vector<std::string> paths;
    long frame = -1, quality = -1;
    bool allFrames = false, gifTrueColor = false;
    std::string typeExt;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the option's value by advancing i. At the last argument it returns nullptr and
        // i stays.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--frame") {
            const char* v = next();
            // Frame numbers from 0 to 1 << 20 (1048576).
            if (!v || !ParseInt(v, 0, 1 << 20, frame)) return Usage("--frame needs a frame number");
        } else if (a == "--quality") {
            const char* v = next();
            if (!v || !ParseInt(v, 0, 100, quality)) return Usage("--quality needs a number from 0 to 100");
        } else if (a == "--type") {
            const char* v = next();
            if (!v) return Usage("--type needs an extension");
            typeExt = v;
        } else if (a == "--all-frames") {
            allFrames = true;
        } else if (a == "--gif-truecolour") {
            gifTrueColor = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option for convert");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return Usage("convert needs IN and OUT");
    // frame stays -1 unless --frame was given, so even "--frame 0" with --all-frames is refused.
    if (allFrames && frame >= 0) return Usage("--frame and --all-frames exclude each other");
    const std::string& in = paths[0];
    const std::string& out = paths[1];
    const uint32_t outType = TypeFromName(typeExt.empty() ? out : "x." + typeExt);
    if (outType == TypeUnknown) return Usage("the output type is unknown (name it with --type)");

    FrameList list;
    const uint32_t inType = TypeFromName(in);
    if (allFrames) {
        if (!tool::ReadAllFrames(in, inType, list)) return kFailed;
    } else {
        Raster image(inType);
        // Set before Load so the read uses it; -1 means no --frame and reads frame 0.
        image.SetFrame(frame < 0 ? 0 : static_cast<int32_t>(frame));
        if (!image.Load(in.c_str(), inType)) {
            std::fprintf(stderr, "%s: %s\n", in.c_str(), image.GetLastError()[0] ? image.GetLastError() : "cannot open the file");
            return kFailed;
        }
        list.frames.push_back(std::move(image));
    }
    // Quality is set on every frame only when --quality was given; -1 leaves each frame's own
    // value.
    if (quality >= 0)
        for (auto& f : list.frames) f.SetJpegQuality(static_cast<uint8_t>(quality));
    WriteOptions options;
    // Only the --all-frames read fills list.loops; a single-frame read leaves it as FrameList
    // starts it.
    options.gifLoops = list.loops;
    options.gifTrueColor = gifTrueColor;
    return WriteList(out, outType, list.frames, options) ? kOk : kFailed;
}

} // namespace

namespace vex::tool {

// Exposes WriteList with only the GIF loop count set, so its checks and error messages are those
// of convert.
bool WriteAllFrames(const std::string& out, uint32_t type, std::vector<Raster>& frames, int gifLoops)
{
    WriteOptions options;
    options.gifLoops = gifLoops;
    return WriteList(out, type, frames, options);
}

} // namespace vex::tool

int main(int argc, char** argv)
{
    // The metafile codec is registered before any command reads a file.
    vex::RegisterMetafileCodec();
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    // Help asked of the tool or of any of its commands.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h" || (i == 1 && a == "help")) {
            Usage(nullptr, stdout);
            return kOk;
        }
    }
    if (command == "info") return Info(argc - 2, argv + 2);
    if (command == "convert") return Convert(argc - 2, argv + 2);
    // argc also counts the program name and the command word, so 4 means exactly PROGRAM and
    // OUTDIR.
    if (command == "extract") return argc == 4 ? tool::Extract(argv[2], argv[3]) : Usage("extract needs PROGRAM and OUTDIR");
    if (command == "apply") return tool::Apply(argc - 2, argv + 2);
    if (command == "thumbnail") return tool::Thumbnail(argc - 2, argv + 2);
    if (command == "theme") return tool::Theme(argc - 2, argv + 2);
    return Usage("unknown command");
}
