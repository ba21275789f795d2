/*
 * Prints what a file holds, as text or as one JSON object per file. PrintInfo sends program and
 * library names to PrintProgramInfo, which lists icon groups and their images. Any other file goes
 * through ReadAllFrames, which fails unless every frame was read, and then PrintJson or PrintText
 * describes each frame. JsonString escapes every string put into the JSON, so paths and comments
 * in any encoding still give valid JSON.
 */
#include <cstdio>
#include <string>

#include "image/files/FrameReader.h"
#include "image/ImageType.h"
#include "image/files/ProgramIcons.h"
#include "image/ShownDepth.h"
#include "tools/Tool.h"

namespace vex::tool {
namespace {

// Checks each sequence's byte pattern: the lead byte sets 0 to 3 continuation bytes (110xxxxx one,
// 1110xxxx two, 11110xxx three), and each of those must be 10xxxxxx. For "\xC3\xA9" the lead gives
// extra 1, 0 + 1 < 2, the next byte matches, and i moves to 2.
bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A lead byte that is itself a continuation byte, or 0xF8 and above, gives -1. A sequence
        // cut off by the end of the string also fails: one lone 0xC3 has 0 + 1 >= 1.
        if (extra < 0 || i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// A JSON string; text that is not UTF-8 is read as Latin-1.
std::string JsonString(const std::string& s)
{
    const bool utf8 = IsValidUtf8(s);
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        char buf[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// TypeDescription gives empty text for a type it does not describe; "unknown" keeps the field
// non-empty.
std::string TypeName(uint32_t type)
{
    const std::string d = TypeDescription(type);
    return d.empty() ? "unknown" : d;
}

// Called only with the non-empty list that ReadAllFrames guarantees; the file's type is the first
// frame's. A comma is written before every frame but the first.
void PrintJson(const std::string& path, const std::vector<Raster>& frames)
{
    const Raster& first = frames.front();
    std::printf("{\"file\": %s, \"type\": %u, \"type_name\": %s, \"frame_count\": %zu, \"frames\": [",
                JsonString(path).c_str(), first.GetType(), JsonString(TypeName(first.GetType())).c_str(),
                frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Raster& f = frames[i];
        const RgbQuad tc = f.GetTransColor();
        // "delay" stays in the format's own unit; "delay_ms" converts it with FrameDelayToMs
        // according to the frame type.
        const RasterRect r = f.GetFrameRect();
        // "bpp" is the stored depth; "shown_bpp" what people are shown (32 for 24 bits with alpha).
        std::printf("%s{\"index\": %zu, \"width\": %u, \"height\": %u, \"bpp\": %u, \"shown_bpp\": %u, \"colors_used\": %u, "
                    "\"transparent_index\": %d, \"transparent_color\": [%u, %u, %u, %u], \"has_alpha\": %s, "
                    "\"hotspot\": [%u, %u], \"delay\": %u, \"dpi\": [%d, %d], \"offset\": [%d, %d], "
                    "\"frame_rect\": [%d, %d, %d, %d], \"comment\": %s, \"delay_ms\": %u, \"nominal_size\": %u}",
                    i ? ", " : "", i, f.GetWidth(), f.GetHeight(), unsigned{f.GetBpp()}, ShownBpp(f), f.GetNumColors(),
                    f.GetTransIndex(), tc.red, tc.green, tc.blue, tc.reserved, f.AlphaIsValid() ? "true" : "false",
                    f.GetHotspotX(), f.GetHotspotY(), f.GetFrameDelay(), f.GetXDPI(), f.GetYDPI(), f.GetXOffset(),
                    f.GetYOffset(), r.left, r.top, r.right, r.bottom, JsonString(f.GetComment()).c_str(),
                    FrameDelayToMs(f.GetFrameDelay(), f.GetType()), f.GetNominalSize());
    }
    std::printf("]}\n");
}

// Gives one line for the file and three or four for each frame. Only the shown depth is printed.
// The delay gets " ms" only for the types that FrameDelayIsMilliseconds names.
void PrintText(const std::string& path, const std::vector<Raster>& frames)
{
    const Raster& first = frames.front();
    std::printf("%s: type %u (%s), %zu frame%s\n", path.c_str(), first.GetType(), TypeName(first.GetType()).c_str(),
                frames.size(), frames.size() == 1 ? "" : "s");
    for (size_t i = 0; i < frames.size(); ++i) {
        const Raster& f = frames[i];
        const RgbQuad tc = f.GetTransColor();
        const RasterRect r = f.GetFrameRect();
        std::printf("  frame %zu: %u x %u, %u bpp, %u colours used", i, f.GetWidth(), f.GetHeight(), ShownBpp(f),
                    f.GetNumColors());
        // Cursor themes pick images by the size they stand for.
        if (f.GetNominalSize()) std::printf(", cursor size %u", f.GetNominalSize());
        std::printf("\n");
        std::printf("    transparent index %d, transparent colour #%02X%02X%02X%02X, alpha plane %s\n",
                    f.GetTransIndex(), tc.red, tc.green, tc.blue, tc.reserved, f.AlphaIsValid() ? "yes" : "no");
        std::printf("    hotspot (%u, %u), delay %u%s, dpi %d x %d, offset (%d, %d), frame rect (%d, %d, %d, %d)\n",
                    f.GetHotspotX(), f.GetHotspotY(), f.GetFrameDelay(),
                    FrameDelayIsMilliseconds(f.GetType()) ? " ms" : "", f.GetXDPI(), f.GetYDPI(), f.GetXOffset(),
                    f.GetYOffset(), r.left, r.top, r.right, r.bottom);
        // An empty comment prints no line.
        if (f.GetComment()[0]) std::printf("    comment: %s\n", f.GetComment());
    }
}

} // namespace

// True only when ReadFrames completed the list and it holds at least one frame. With no frames the
// error is the file's; otherwise it names the frame at failedFrame.
bool ReadAllFrames(const std::string& path, uint32_t type, FrameList& list)
{
    ReadFrames(path, type, list);
    if (list.frames.empty()) std::fprintf(stderr, "%s: %s\n", path.c_str(), list.error.c_str());
    else if (!list.Complete())
        std::fprintf(stderr, "%s: frame %d: %s\n", path.c_str(), list.failedFrame, list.error.c_str());
    return list.Complete() && !list.frames.empty();
}

// Programs and libraries: the icon groups they hold, each with its images.
bool PrintProgramInfo(const std::string& path, bool json)
{
    std::vector<ProgramIconGroup> groups;
    std::string error;
    if (!ReadProgramIcons(path.c_str(), groups, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // In JSON the file type is 0, and each group gives its index, its name and one array per
    // image.
    if (json) std::printf("{\"file\": %s, \"type\": 0, \"icon_groups\": [", JsonString(path).c_str());
    else std::printf("%s: program or library, %zu icon group%s\n", path.c_str(), groups.size(), groups.size() == 1 ? "" : "s");
    for (size_t g = 0; g < groups.size(); ++g) {
        FrameList list;
        // Each group's .ico bytes are read as an icon file. Its error text is not printed; the
        // function fails only when ReadProgramIcons does.
        ReadIconGroupFrames(groups[g].ico, list);
        const size_t count = list.frames.size();
        if (json) std::printf("%s{\"index\": %zu, \"name\": %s, \"images\": [", g ? ", " : "", g, JsonString(groups[g].name).c_str());
        else std::printf("  group %zu (%s): %zu image%s\n", g, groups[g].name.c_str(), count, count == 1 ? "" : "s");
        for (size_t i = 0; i < count; ++i) {
            const Raster& img = list.frames[i];
            // Width, height, stored depth and shown depth.
            if (json)
                std::printf("%s[%u, %u, %u, %u]", i ? ", " : "", img.GetWidth(), img.GetHeight(), unsigned{img.GetBpp()},
                            ShownBpp(img));
            else std::printf("    image %zu: %u x %u, %u bpp\n", i, img.GetWidth(), img.GetHeight(), ShownBpp(img));
        }
        // Closes the group's image list and its object.
        if (json) std::printf("]}");
    }
    if (json) std::printf("]}\n");
    return true;
}

// Program files are chosen by name before anything is read; other files are read with the type
// that TypeFromName gives for the path.
bool PrintInfo(const std::string& path, bool json)
{
    if (IsProgramFileName(path)) return PrintProgramInfo(path, json);
    FrameList list;
    if (!ReadAllFrames(path, TypeFromName(path), list)) return false;
    if (json) PrintJson(path, list.frames);
    else PrintText(path, list.frames);
    return true;
}

} // namespace vex::tool
