// vexmira-tool apply: runs one operation of the table on every frame of a
// file (or one frame) and writes the result.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/ImageType.h"
#include "image/Limits.h"
#include "processing/OperationTable.h"
#include "tools/Tool.h"

namespace vex::tool {
namespace {

// Exit statuses: success, a failed read, operation or write, and wrong usage.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

int ApplyUsage(const char* message)
{
    std::fprintf(stderr, "vexmira-tool: %s\n", message);
    std::fprintf(stderr, "usage: vexmira-tool apply IN OUT OPERATION [PARAM...] [--frame N]\n"
                         "       vexmira-tool apply --list\n");
    return kUsage;
}

void ListOperations()
{
    for (const auto& op : proc::Operations()) {
        std::printf("%s (%s): %s\n", op.name, op.family, op.summary);
        for (const auto& p : op.params) std::printf("    %s; %s\n", proc::DescribeParam(p).c_str(), p.help);
    }
}

} // namespace

int Apply(int argc, char** argv)
{
    // --list is honoured only when it is the only argument.
    if (argc == 1 && std::strcmp(argv[0], "--list") == 0) {
        ListOperations();
        return kOk;
    }
    std::vector<std::string> positional;
    long frame = -1;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frame") == 0) {
            char* end = nullptr;
            // The frame number must be entirely digits, parsed by strtol with nothing left over,
            // and lie between 0 and kMaxFrames. A repeated --frame overrides the earlier one.
            if (i + 1 >= argc || (frame = std::strtol(argv[i + 1], &end, 10), *end || frame < 0 || frame > kMaxFrames))
                return ApplyUsage("--frame needs a frame number");
            ++i;
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    if (positional.size() < 3) return ApplyUsage("apply needs IN, OUT and an OPERATION");
    const std::string& in = positional[0];
    const std::string& out = positional[1];
    const proc::OperationSpec* op = proc::FindOperation(positional[2]);
    if (!op) return ApplyUsage("unknown operation (see apply --list)");
    // The output type is checked by name before any file is read or any parameter is parsed.
    if (TypeFromName(out) == TypeUnknown) return ApplyUsage("the output type is unknown");
    const size_t given = positional.size() - 3;
    if (given > op->params.size()) return ApplyUsage("too many parameters for the operation");

    std::vector<proc::ParamValue> args(op->params.size());
    std::vector<std::unique_ptr<Raster>> images;
    for (size_t i = 0; i < op->params.size(); ++i) {
        const proc::ParamSpec& spec = op->params[i];
        // A parameter left out falls back to its default text; a parameter with no default must be
        // given.
        if (i >= given && !spec.defaultText) return ApplyUsage((std::string(spec.name) + " is required").c_str());
        const std::string text = i < given ? positional[3 + i] : spec.defaultText;
        if (spec.kind == proc::ParamKind::Image) {
            auto img = std::make_unique<Raster>();
            if (!img->Load(text.c_str(), TypeFromName(text))) {
                std::fprintf(stderr, "%s: %s\n", text.c_str(), img->GetLastError()[0] ? img->GetLastError() : "cannot open the file");
                return kFailed;
            }
            args[i].image = img.get();
            // `images` owns each loaded picture, so the raw pointer in `args` stays valid until
            // the operation has run on every frame.
            images.push_back(std::move(img));
            continue;
        }
        std::string error;
        if (!proc::ParseParam(spec, text, args[i], error)) return ApplyUsage(error.c_str());
    }

    FrameList list;
    std::vector<Raster>& frames = list.frames;
    const uint32_t inType = TypeFromName(in);
    if (frame < 0) {
        if (!ReadAllFrames(in, inType, list)) return kFailed;
    } else {
        // With --frame, only that frame is loaded, and list.loops keeps its initial value for the
        // write.
        Raster image(inType);
        image.SetFrame(static_cast<int32_t>(frame));
        if (!image.Load(in.c_str(), inType)) {
            std::fprintf(stderr, "%s: %s\n", in.c_str(), image.GetLastError()[0] ? image.GetLastError() : "cannot open the file");
            return kFailed;
        }
        frames.push_back(std::move(image));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        // The operation changes each frame in place. The first failure stops the run and reports
        // the frame's zero-based index.
        if (!op->run(frames[i], args)) {
            std::fprintf(stderr, "%s: %s failed on frame %zu\n", in.c_str(), op->name, i);
            return kFailed;
        }
    }
    return WriteAllFrames(out, TypeFromName(out), frames, list.loops) ? kOk : kFailed;
}

} // namespace vex::tool
