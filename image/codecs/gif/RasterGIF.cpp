#include "image/ByteOrder.h"
#include "image/codecs/gif/RasterGIF.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "image/BufferedReader.h"
#include "image/Limits.h"
#include "image/codecs/gif/GifLzw.h"
#include "image/codecs/gif/RasterGIF_Compose.h"

namespace vex {
namespace {

// Frames above this many pixels have their code stream read once without
// storing before the frame is allocated.
constexpr uint64_t kMeasureAbove = uint64_t{1} << 22;

// The top-down row of each line of an interlaced code stream.
std::vector<uint32_t> InterlacedRows(uint32_t height)
{
    std::vector<uint32_t> order;
    order.reserve(height);
    const uint32_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t r = starts[pass]; r < height; r += steps[pass]) order.push_back(r);
    return order;
}

// Puts the lines of an interlaced frame, stored in stream order, on their
// rows in place: each cycle of the permutation is followed with one row in
// hand, so a large frame never needs a second copy of itself.
void Deinterlace(uint8_t* rows, uint32_t w, uint32_t h)
{
    const auto order = InterlacedRows(h);
    std::vector<bool> moved(h);
    std::vector<uint8_t> carried(w);
    for (uint32_t start = 0; start < h; ++start) {
        if (moved[start] || order[start] == start) continue;
        std::memcpy(carried.data(), rows + uint64_t{start} * w, w);
        uint32_t line = start;
        do {
            // The line in hand goes to its row; the line that was there is taken up.
            const uint32_t row = order[line];
            std::swap_ranges(carried.begin(), carried.end(), rows + uint64_t{row} * w);
            moved[line] = true;
            line = row;
        } while (line != start);
    }
}

// The text of a code stream that did not give the frame; null when it did.
const char* LzwError(GifLzwStatus status)
{
    switch (status) {
    case GifLzwStatus::Ok: return nullptr;
    case GifLzwStatus::BadCodeSize: return "Bad GIF LZW code size";
    case GifLzwStatus::BadCode:
    case GifLzwStatus::Short: return "Corrupted GIF image data";
    case GifLzwStatus::Truncated: return "GIF file is truncated";
    case GifLzwStatus::Cancelled: return "Cancelled";
    }
    return "Corrupted GIF image data";
}

} // namespace

bool RasterGIF::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

int RasterGIF::CountFrames(BufferedReader& in)
{
    const int64_t start = in.Tell();
    int count = 0;
    for (;;) {
        const int c = in.GetC();
        if (c < 0 || c == ';') break;
        if (c == '!') {
            if (in.GetC() < 0 || !GifSkipSubBlocks(in)) break;
        } else if (c == ',') {
            uint8_t d[9];
            if (!in.ReadExact(d, sizeof d)) break;
            ++count;
            if (d[8] & 0x80) {
                const int64_t bytes = 3 * (int64_t{2} << (d[8] & 7));
                if (in.Size() - in.Tell() < bytes || !in.Seek(bytes, 1)) break;
            }
            if (in.GetC() < 0 || !GifSkipSubBlocks(in) || count >= kMaxFrames) break;
        }
    }
    in.Seek(start, 0);
    return count;
}

bool RasterGIF::ReadColorTable(BufferedReader& in, int entries, std::vector<uint8_t>& table)
{
    table.assign(static_cast<size_t>(entries) * 3, 0);
    return in.ReadExact(table.data(), table.size());
}

bool RasterGIF::ReadExtension(BufferedReader& in, GifControl& control, bool store)
{
    const int label = in.GetC();
    if (label < 0) return false;
    if (label == 0xF9) {
        uint8_t block[5];
        if (!in.ReadExact(block, sizeof block)) return false;
        if (block[0] < 4) return in.Seek(-5, 1) && GifSkipSubBlocks(in);
        control.seen = true;
        control.hasTransparency = block[1] & 1;
        control.transIndex = block[4];
        control.delay = Le16(block + 2);
        control.disposal = static_cast<uint8_t>((block[1] >> 2) & 7);
        if (block[0] > 4 && !in.Seek(block[0] - 4, 1)) return false;
    } else if (label == 0xFE) {
        const int length = in.GetC();
        if (length < 0) return false;
        if (length == 0) return true; // an empty comment is only its terminator
        char text[256] = {};
        if (!in.ReadExact(text, static_cast<size_t>(length))) return false;
        if (store) {
            std::memcpy(commentBuffer_, text, sizeof commentBuffer_);
            SetComment(commentBuffer_);
        }
    } else if (label == 0xFF) {
        const int size = in.GetC();
        if (size < 0) return false;
        if (size != 11) return in.Seek(-1, 1) && GifSkipSubBlocks(in);
        uint8_t id[11];
        if (!in.ReadExact(id, sizeof id)) return false;
        const int length = in.GetC();
        if (length < 0) return false;
        if (length == 0) return true;
        uint8_t data[256];
        if (!in.ReadExact(data, static_cast<size_t>(length))) return false;
        // The count in the file is repetitions after the first play. Only the
        // looping extension carries it; other applications store their own data.
        const bool looping = std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0;
        if (looping && length > 2 && data[0] == 1 && store) {
            const int repetitions = data[1] | data[2] << 8;
            loops_ = repetitions == 0 ? 0 : repetitions + 1;
        }
    }
    return GifSkipSubBlocks(in);
}

bool RasterGIF::ReadScreen(BufferedReader& in, GifScreen& screen)
{
    uint8_t head[13];
    if (!in.ReadExact(head, sizeof head) || std::memcmp(head, "GIF8", 4) != 0)
        return Fail("Not a GIF file");
    screen.width = Le16(head + 6);
    screen.height = Le16(head + 8);
    screen.globalEntries = 2 << (head[10] & 7);
    screen.hasGlobal = head[10] & 0x80;
    if (screen.hasGlobal && !ReadColorTable(in, screen.globalEntries, screen.globalTable))
        return Fail("GIF file is truncated");
    screen.background = head[11];
    return true;
}

bool RasterGIF::ReadImageBlock(BufferedReader& in, const GifScreen& screen, GifImageBlock& block)
{
    uint8_t d[9];
    if (!in.ReadExact(d, sizeof d)) return Fail("GIF file is truncated");
    block.left = Le16(d);
    block.top = Le16(d + 2);
    block.width = Le16(d + 4);
    block.height = Le16(d + 6);
    block.flags = d[8];
    block.entries = screen.globalEntries;
    block.localTable.clear();
    if (block.flags & 0x80) {
        block.entries = 2 << (block.flags & 7);
        if (!ReadColorTable(in, block.entries, block.localTable)) return Fail("GIF file is truncated");
    }
    return true;
}

bool RasterGIF::DecodeImage(BufferedReader& in, const GifScreen& screen, const GifImageBlock& block,
                            const GifControl& control, GifFrame& frame)
{
    const uint32_t w = block.width, h = block.height;
    const uint64_t pixels = uint64_t{w} * h;
    // A frame larger than the remaining data could give is refused before
    // anything is allocated for it.
    const int64_t remaining = in.Size() - in.Tell();
    if (remaining >= 0 && pixels > GifMostPixels(static_cast<uint64_t>(remaining)))
        return Fail("Corrupted GIF image data");
    // The frame's indices stay within the memory one image may take.
    if (pixels > RasterMemoryLimit()) return Fail("GIF frame too large");
    // A small file can still claim a billion pixels (the data may belong to
    // later frames): a large frame is allocated only once its own code
    // stream is known to fill it.
    if (pixels > kMeasureAbove) {
        const int64_t start = in.Tell();
        if (const char* error = LzwError(GifLzwMeasure(in, pixels))) return Fail(error);
        if (!in.Seek(start, 0)) return Fail("GIF file is truncated");
    }

    const int entries = block.entries;
    const std::vector<uint8_t>& table = block.Table(screen);
    const size_t colors = entries <= 2 ? 2 : entries <= 16 ? 16 : 256;
    frame.left = block.left;
    frame.top = block.top;
    frame.width = w;
    frame.height = h;
    frame.delay = control.delay;
    frame.disposal = control.disposal;
    frame.transIndex = control.hasTransparency && control.transIndex < colors ? control.transIndex : -1;
    // Entries past the table: white behind a transparent index, black otherwise.
    const bool tabled = !table.empty();
    frame.palette.assign(colors, frame.transIndex >= 0 && tabled ? MakeRgb(255, 255, 255) : RgbQuad{});
    for (size_t i = 0; tabled && i < std::min(colors, static_cast<size_t>(entries)); ++i)
        frame.palette[i] = MakeRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);

    try {
        frame.indices.resize(pixels);
    } catch (const std::bad_alloc&) {
        return Fail("Can't allocate memory");
    }
    uint8_t* decoded = frame.indices.data();
    if (const char* error = LzwError(GifLzwDecode(in, decoded, frame.indices.size()))) return Fail(error);
    if (GetEscape()) return Fail("Cancelled");
    // Indices past a small table keep the bits its depth holds.
    const uint8_t mask = static_cast<uint8_t>(colors - 1);
    if (mask != 0xFF)
        for (uint8_t* p = decoded, *e = decoded + frame.indices.size(); p < e; ++p) *p &= mask;
    if (block.Interlaced()) Deinterlace(decoded, w, h);
    return true;
}

bool RasterGIF::RunPass(BufferedReader& in, int requested, const FrameSink* sink)
{
    GifScreen screen;
    if (!ReadScreen(in, screen)) return false;
    const int count = CountFrames(in);
    SetNumFrames(count);
    if (sink ? count == 0 : requested < 0 || requested >= count) return Fail("GIF frame out of range");
    loops_ = 1; // no looping extension: the animation plays once

    GifComposer composer(screen, in.Size());
    GifControl control, last;
    bool done = false;
    int k = 0;
    auto handOut = [&](Raster& out) {
        out.SetType(TypeGif);
        out.SetFrame(k);
        out.SetNumFrames(count);
        out.SetComment(commentBuffer_);
    };
    while (!done) {
        const int c = in.GetC();
        if (c < 0 || c == ';') break;
        if (c == '!') {
            if (!ReadExtension(in, control, true)) break;
            continue;
        }
        if (c != ',') continue;
        if (GetEscape()) return Fail("Cancelled");

        GifImageBlock block;
        if (!ReadImageBlock(in, screen, block)) return false;
        const uint32_t w = block.width, h = block.height;
        if (w == 0 || h == 0) {
            // Nothing to show; its data is skipped so the blocks after it still read.
            if (!composer.Flatten() && (k == requested || sink)) return Fail("GIF frame lies outside the logical screen");
            if (in.GetC() < 0 || !GifSkipSubBlocks(in)) return Fail("GIF file is truncated");
            composer.Skip(control);
            control = GifControl{};
            ++k;
            continue;
        }
        if (k == 0) {
            // A first image that reaches past the screen widens it; later
            // ones are cut to it.
            screen.width = std::max(screen.width, block.left + w);
            screen.height = std::max(screen.height, block.top + h);
            composer.SetFlatten(!screen.hasGlobal && (w < screen.width || h < screen.height));
        }

        GifFrame frame;
        if (!DecodeImage(in, screen, block, control, frame)) return false;
        if (const char* error = composer.Add(std::move(frame))) return Fail(error);
        last = control;
        disposal_ = control.disposal;
        control = GifControl{};
        const bool flatten = composer.Flatten();
        if (!flatten && (sink || k == requested)) {
            Raster out;
            if (const char* error = composer.Render(out)) return Fail(error);
            handOut(out);
            if (sink && !(*sink)(out)) return true;
            if (!sink) Transfer(out);
        }
        // A pass over every frame ends at the counted ones (the count is capped).
        if (!flatten && (k == requested || (sink && k + 1 >= count))) done = true;
        ++k;
    }

    const bool flatten = composer.Flatten();
    if (flatten) {
        Raster out;
        if (const char* error = composer.FinishFlatten(last, out)) return Fail(error);
        Transfer(out);
    } else if (!done) {
        return Fail("GIF file is truncated");
    } else if (sink) {
        // Every frame went to the sink; this image keeps the last one's information.
        SetFrame(k - 1);
        SetNumFrames(count);
        SetComment(commentBuffer_);
        return true;
    }
    SetType(TypeGif);
    SetFrame(flatten ? 0 : requested);
    SetNumFrames(flatten ? 1 : count);
    SetComment(commentBuffer_);
    if (flatten && sink) {
        Raster out(*this);
        (*sink)(out);
    }
    return true;
}

bool RasterGIF::DecodeStream(ByteStream* stream)
{
    if (!stream) return Fail("Not a GIF file");
    BufferedReader in(stream);
    return RunPass(in, GetFrame(), nullptr);
}

bool RasterGIF::DecodeAllFrames(ByteStream* stream, const FrameSink& sink)
{
    if (!stream) return Fail("Not a GIF file");
    BufferedReader in(stream);
    return RunPass(in, -1, &sink);
}

} // namespace vex
