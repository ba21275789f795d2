// A palette of at most 256 colours for a true-colour picture, and the
// picture brought to it with the error diffused.

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

#include "image/NearestIndex.h"
#include "image/codecs/gif/RasterGIF_Writer.h"

namespace vex {
namespace {

// Colours are counted in cells of 32 levels per channel; each cell keeps the
// exact sums of its pixels, so the means are exact.
constexpr int kCellBits = 5;
// 32 levels per channel give 32 × 32 × 32 = 32768 cells, indexed by a 15-bit number with red in
// the top five bits and blue in the bottom five.
constexpr int kCells = 1 << (3 * kCellBits);
// After the splitting, the palette is moved toward the means of the cells nearest each colour this
// many times.
constexpr int kRefineRounds = 4;

// A count, three channel sums and a sum of squares are enough to get a group's mean and its
// squared error without visiting its pixels again; groups merge by adding fields.
struct Cell {
    uint64_t count = 0;
    std::array<uint64_t, 3> sum{};
    uint64_t squares = 0; // sum of r² + g² + b²
};

// 0xRRGGBB, leaving out the fourth byte, so colours compare and hash by their channels alone.
uint32_t Pack(RgbQuad c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// Keeps the top five bits of each channel: red 200, green 100, blue 50 give 25 << 10 | 12 << 5 | 6
// = 25990.
uint32_t CellOf(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int shift = 8 - kCellBits;
    return uint32_t(r >> shift) << (2 * kCellBits) | uint32_t(g >> shift) << kCellBits | uint32_t(b >> shift);
}

// Calls visit(red, green, blue) for every pixel not of the key colour.
template <class Visit>
void EachColour(const Raster& src, bool keyed, RgbQuad key, Visit visit)
{
    const uint32_t w = src.GetWidth(), h = src.GetHeight(), keyPacked = Pack(key);
    for (uint32_t y = 0; y < h; ++y) {
        // 24-bit rows are read straight from their bytes, without a call per pixel; other depths
        // go through GetPixelColor.
        const uint8_t* row = src.GetBpp() == 24 ? src.GetBits(y) : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad c = row ? RgbQuad{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0} : src.GetPixelColor(x, y);
            // Pixels of the key colour are not counted, so no palette entry is spent on them.
            if (keyed && Pack(c) == keyPacked) continue;
            visit(c.red, c.green, c.blue);
        }
    }
}

// A set of cells and what it costs to stand for all of them by their mean.
struct Box {
    // Indices into the 32768-cell histogram; only cells with pixels are ever added.
    std::vector<uint32_t> cells;
    Cell total;
    double error = 0;
};

// The squares minus the squared sums over the count is the total squared distance from the mean.
// Red values 0 and 10 give 100 - 10² / 2 = 50, which is 5² + 5².
double ErrorOf(const Cell& c)
{
    if (c.count == 0) return 0;
    double mean = 0;
    for (uint64_t s : c.sum) mean += double(s) * double(s);
    return double(c.squares) - mean / double(c.count);
}

void AddTo(Cell& to, const Cell& c)
{
    to.count += c.count;
    for (int i = 0; i < 3; ++i) to.sum[i] += c.sum[i];
    to.squares += c.squares;
}

// Splits the box along the channel and at the place that lower its error
// most; false when it holds one cell.
bool Split(Box& box, const std::vector<Cell>& cells, Box& other)
{
    // Every cut is tried along each channel with the cells sorted by their mean on it; the right
    // side is the box's total less the running left side, so one pass gives both errors.
    if (box.cells.size() < 2) return false;
    // A cut is taken only when it lowers the error strictly, so this also returns false when no
    // cut helps, not only for a single cell.
    double best = box.error;
    int bestChannel = -1;
    size_t bestAt = 0;
    for (int ch = 0; ch < 3; ++ch) {
        auto mean = [&](uint32_t i) { return double(cells[i].sum[ch]) / double(cells[i].count); };
        std::sort(box.cells.begin(), box.cells.end(), [&](uint32_t a, uint32_t b) { return mean(a) < mean(b); });
        Cell left;
        // Stopping one cell short keeps both sides non-empty.
        for (size_t at = 0; at + 1 < box.cells.size(); ++at) {
            AddTo(left, cells[box.cells[at]]);
            Cell right = box.total;
            right.count -= left.count;
            for (int i = 0; i < 3; ++i) right.sum[i] -= left.sum[i];
            right.squares -= left.squares;
            const double e = ErrorOf(left) + ErrorOf(right);
            if (e < best) {
                best = e;
                bestChannel = ch;
                bestAt = at + 1;
            }
        }
    }
    if (bestChannel < 0) return false;
    auto mean = [&](uint32_t i) { return double(cells[i].sum[bestChannel]) / double(cells[i].count); };
    // The search left the cells in the last channel's order, so they are sorted again on the
    // chosen channel before cutting at bestAt.
    std::sort(box.cells.begin(), box.cells.end(), [&](uint32_t a, uint32_t b) { return mean(a) < mean(b); });
    other = Box{};
    other.cells.assign(box.cells.begin() + static_cast<std::ptrdiff_t>(bestAt), box.cells.end());
    box.cells.resize(bestAt);
    // Both totals are summed again from their cells rather than kept from the search.
    for (Box* b : {&box, &other}) {
        b->total = Cell{};
        for (uint32_t i : b->cells) AddTo(b->total, cells[i]);
        b->error = ErrorOf(b->total);
    }
    return true;
}

// Rounded to the nearest level: a sum of 301 over 2 pixels gives (301 + 1) / 2 = 151. Callers only
// pass cells or groups with pixels, so count is never 0.
RgbQuad MeanOf(const Cell& c)
{
    auto channel = [&](int i) { return static_cast<uint8_t>((c.sum[i] + c.count / 2) / c.count); };
    return MakeRgb(channel(0), channel(1), channel(2));
}

} // namespace

// Greedy splitting of the box with the largest error until count boxes exist, then a few rounds of
// moving each colour to the mean of the cells nearest it; the result may hold fewer than count
// colours.
std::vector<RgbQuad> GifPaletteFor(const Raster& src, uint32_t count, bool keyed, RgbQuad key)
{
    std::vector<Cell> cells(kCells);
    EachColour(src, keyed, key, [&](uint8_t r, uint8_t g, uint8_t b) {
        Cell& c = cells[CellOf(r, g, b)];
        ++c.count;
        c.sum[0] += r;
        c.sum[1] += g;
        c.sum[2] += b;
        c.squares += uint64_t{r} * r + uint64_t{g} * g + uint64_t{b} * b;
    });
    std::vector<Box> boxes(1);
    for (uint32_t i = 0; i < kCells; ++i)
        if (cells[i].count) {
            boxes[0].cells.push_back(i);
            AddTo(boxes[0].total, cells[i]);
        }
    // No counted pixel, or no colour asked for, gives an empty palette.
    if (boxes[0].cells.empty() || count == 0) return {};
    boxes[0].error = ErrorOf(boxes[0].total);
    while (boxes.size() < count) {
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.error < b.error; });
        // At zero error every box stands for its pixels exactly, so more colours would add
        // nothing.
        if (worst->error <= 0) break;
        Box other;
        if (!Split(*worst, cells, other)) {
            // Zeroing the error keeps max_element off this box; each failure zeros one box, so the
            // loop ends.
            worst->error = 0; // one cell: nothing left to split
            continue;
        }
        boxes.push_back(std::move(other));
    }
    std::vector<RgbQuad> palette;
    for (const Box& b : boxes) palette.push_back(MeanOf(b.total));

    // Each cell goes to its nearest colour, each colour to the mean of its cells.
    for (int round = 0; round < kRefineRounds; ++round) {
        NearestIndex nearest(palette.data(), static_cast<uint32_t>(palette.size()));
        std::vector<Cell> groups(palette.size());
        for (uint32_t i = 0; i < kCells; ++i)
            if (cells[i].count) AddTo(groups[nearest.Find(MeanOf(cells[i]))], cells[i]);
        for (size_t i = 0; i < palette.size(); ++i)
            if (groups[i].count) palette[i] = MeanOf(groups[i]);
    }
    return palette;
}

// At most 256 distinct colours, the key included, give an exact 8-bit copy; more are brought to a
// computed palette with the error diffused.
std::unique_ptr<Raster> GifReduceTo8(const Raster& src)
{
    const bool keyed = src.GetTransIndex() != -1;
    const RgbQuad key = src.GetTransColor();
    const uint32_t w = src.GetWidth(), h = src.GetHeight();
    // The picture's own colours in the order met, the key colour first.
    std::unordered_map<uint32_t, uint8_t> entries;
    std::vector<RgbQuad> colours;
    auto add = [&](RgbQuad c) {
        // The map may grow to 257 entries: the extra one only marks that the picture needs
        // reducing, and its truncated entry is never used.
        if (entries.size() > 256 || entries.count(Pack(c))) return;
        entries.emplace(Pack(c), static_cast<uint8_t>(colours.size()));
        colours.push_back(c);
    };
    // Added first, the key takes entry 0, which becomes the transparent index below.
    if (keyed) add(key);
    for (uint32_t y = 0; y < h && entries.size() <= 256; ++y)
        for (uint32_t x = 0; x < w && entries.size() <= 256; ++x) add(src.GetPixelColor(x, y));
    auto out = std::make_unique<Raster>(src, false, false, false);
    if (entries.size() <= 256) {
        if (!out->Create(w, h, 8, src.GetType())) return nullptr;
        out->SetFrameDelay(src.GetFrameDelay());
        out->SetOffset(src.GetXOffset(), src.GetYOffset());
        out->SetCodecOption(src.GetCodecOption());
        // The table is padded to 256 entries by repeating entry 0.
        colours.resize(256, colours[0]);
        out->SetPalette(colours.data(), 256);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) out->SetPixelIndex(x, y, entries[Pack(src.GetPixelColor(x, y))]);
        out->SetTransIndex(keyed ? 0 : -1);
        return out;
    }

    // The key colour takes the last entry, which the diffusion never picks;
    // its pixels get an exact colour first so they pass on no error.
    const uint32_t visible = keyed ? 255 : 256;
    std::vector<RgbQuad> palette = GifPaletteFor(src, visible, keyed, key);
    // The computed palette may be shorter than visible; the rest repeats its first colour.
    palette.resize(256, palette.empty() ? RgbQuad{} : palette[0]);
    if (keyed) palette[255] = key;
    out->Copy(src, true, false, false);
    if (!out->IsValid()) return nullptr;
    out->SetTransIndex(-1);
    if (keyed) {
        const uint32_t keyPacked = Pack(key);
        for (uint32_t y = 0; y < src.GetHeight(); ++y)
            for (uint32_t x = 0; x < src.GetWidth(); ++x)
                if (Pack(src.GetPixelColor(x, y)) == keyPacked) out->SetPixelColor(x, y, palette[0]);
    }
    if (!out->DecreaseBpp(8, true, palette.data(), keyed ? visible : 0)) return nullptr;
    if (keyed) {
        const uint32_t keyPacked = Pack(key);
        for (uint32_t y = 0; y < src.GetHeight(); ++y)
            for (uint32_t x = 0; x < src.GetWidth(); ++x)
                if (Pack(src.GetPixelColor(x, y)) == keyPacked) out->SetPixelIndex(x, y, 255);
        out->SetTransIndex(255);
    }
    return out;
}

// Pixels with alpha below 128 become transparent through a key: for palette pictures the
// transparent index or the first entry no visible pixel uses, otherwise a colour no visible pixel
// has.
std::unique_ptr<Raster> GifWithoutAlpha(const Raster& src)
{
    auto out = std::make_unique<Raster>(src, true, false, false);
    if (!out->IsValid()) return nullptr;
    const uint32_t w = src.GetWidth(), h = src.GetHeight();
    auto hidden = [&](uint32_t x, uint32_t y) { return src.AlphaGet(x, y) < 128; };
    bool anyHidden = false;
    for (uint32_t y = 0; y < h && !anyHidden; ++y)
        for (uint32_t x = 0; x < w && !anyHidden; ++x) anyHidden = hidden(x, y);
    if (!anyHidden) return out;

    if (out->GetBpp() <= 8) {
        int32_t key = src.GetTransIndex();
        // An existing transparent index inside the palette is reused as it stands.
        if (key < 0 || static_cast<uint32_t>(key) >= out->GetNumColors()) {
            std::vector<bool> used(256, false);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (!hidden(x, y)) used[src.GetPixelIndex(x, y)] = true;
            key = -1;
            for (uint32_t i = 0; i < out->GetNumColors() && key < 0; ++i)
                if (!used[i]) key = static_cast<int32_t>(i);
        }
        if (key >= 0) {
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (hidden(x, y)) out->SetPixelIndex(x, y, static_cast<uint8_t>(key));
            out->SetTransIndex(key);
            return out;
        }
        // Every entry is visible somewhere: the key goes into true colour.
        if (!out->IncreaseBpp(24)) return nullptr;
        out->SetTransIndex(-1);
    }
    RgbQuad key = src.GetTransColor();
    // A true-colour copy that already has a transparent index keeps the source's key colour;
    // otherwise a free colour is searched for.
    if (out->GetTransIndex() == -1) {
        // One bit per 24-bit colour: 2^24 / 64 = 262144 words.
        std::vector<uint64_t> used((1u << 24) / 64, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (!hidden(x, y)) {
                    const uint32_t c = Pack(out->GetPixelColor(x, y));
                    used[c >> 6] |= uint64_t{1} << (c & 63);
                }
        uint32_t c = 0xFF00FF;
        // Starting at 0xFF00FF and stepping upward with wrap-around: when that colour is used,
        // 0xFF0100 is tried next. The walk ends after at most 2^24 steps.
        for (uint32_t n = 0; n < (1u << 24) && (used[c >> 6] >> (c & 63) & 1); ++n) c = (c + 1) & 0xFFFFFF;
        key = MakeRgb(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (hidden(x, y)) out->SetPixelColor(x, y, key);
    out->SetTransColor(key);
    // For a true-colour picture, index 0 only marks it as keyed by the colour set above.
    out->SetTransIndex(0);
    return out;
}

} // namespace vex
