// Test helper for the Xcursor peer checks: reads and writes Xcursor files with
// our code so a script can hold the results against libXcursor and xcursorgen.
//   xcursor_probe dump IN OUT     our reading of IN as canonical records
//   xcursor_probe rewrite IN OUT  IN read and written again as plain data
//   xcursor_probe frames IN OUT   IN read as image frames (its type guessed)
//                                 and written from them as an Xcursor file
//   xcursor_probe synth OUT       a cursor of several sizes, frames and delays
//   xcursor_probe small OUT       the same at sizes 3 and 5 (fuzzing seeds)
// A canonical record is seven little-endian words (nominal size, width,
// height, xhot, yhot, delay, 0) followed by the premultiplied pixels.

#include <cstdio>
#include <string>
#include <vector>

#include "image/ByteOrder.h"
#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/codecs/icon/XcursorFile.h"

namespace {

using namespace vex;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int Dump(const std::string& in, const std::string& out)
{
    XcursorFile file;
    std::string error;
    if (!ReadXcursorFile(in, file, error)) return Fail(error);
    std::vector<uint8_t> bytes;
    for (const auto& img : file.images) {
        for (uint32_t v : {img.nominalSize, img.width, img.height, img.xhot, img.yhot, img.delayMs, 0u})
            AppendLe32(bytes, v);
        for (uint32_t px : img.pixels) AppendLe32(bytes, px);
    }
    return WriteBytes(out, bytes) ? 0 : Fail("cannot write " + out);
}

int Rewrite(const std::string& in, const std::string& out)
{
    XcursorFile file;
    std::string error;
    if (!ReadXcursorFile(in, file, error) || !WriteXcursorFile(out, file, error)) return Fail(error);
    return 0;
}

int ThroughFrames(const std::string& in, const std::string& out)
{
    FrameList list;
    if (!ReadFrames(in, TypeUnknown, list) || !list.Complete() || list.type != TypeXcur)
        return Fail("reading frames: " + list.error);
    std::vector<Raster*> frames;
    for (Raster& frame : list.frames) frames.push_back(&frame);
    std::string error;
    if (!WriteFrames(out, TypeXcur, frames, WriteOptions{}, error)) return Fail("writing frames: " + error);
    return 0;
}

// Three sizes, three frames each with their own delays, every alpha level and
// premultiplied colours up to it.
int Synth(const std::string& out, const std::vector<uint32_t>& sizes)
{
    XcursorFile file;
    uint32_t seed = 12345;
    for (uint32_t size : sizes)
        for (uint32_t frame = 0; frame < 3; ++frame) {
            XcursorImage img{size, size, size + frame, size / 3, size / 4 + frame, 17 + frame * 250 + size, {}};
            for (uint32_t i = 0; i < img.width * img.height; ++i) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t a = (i + frame * 7) & 0xFF;
                auto channel = [&](int shift) { return a == 0 ? 0u : ((seed >> shift) & 0xFF) % (a + 1); };
                img.pixels.push_back(a << 24 | channel(8) << 16 | channel(16) << 8 | channel(20));
            }
            file.images.push_back(std::move(img));
        }
    file.comments = {{XcursorCopyright, "Quorvane test cursor"}};
    std::string error;
    return WriteXcursorFile(out, file, error) ? 0 : Fail(error);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "dump") return Dump(args[1], args[2]);
    if (args.size() == 3 && args[0] == "rewrite") return Rewrite(args[1], args[2]);
    if (args.size() == 3 && args[0] == "frames") return ThroughFrames(args[1], args[2]);
    if (args.size() == 2 && args[0] == "synth") return Synth(args[1], {24, 32, 48});
    if (args.size() == 2 && args[0] == "small") return Synth(args[1], {3, 5});
    return Fail("usage: xcursor_probe dump|rewrite|frames IN OUT | synth|small OUT");
}
