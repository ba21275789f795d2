#include "image/NearestIndex.h"

#include <algorithm>

namespace vex {
namespace {

// Below this many queries the finest cells cost more to build than they save.
constexpr uint64_t kFineQueries = 1u << 19;

// Smallest and largest squared distance along one axis from v to [lo, hi].
// Both fit in 32 bits even summed over three axes.
int32_t NearestSq(int32_t v, int32_t lo, int32_t hi)
{
    const int32_t d = std::max(std::max(lo - v, v - hi), 0);
    return d * d;
}
int32_t FarthestSq(int32_t v, int32_t lo, int32_t hi)
{
    const int32_t d = std::max(v - lo, hi - v);
    return d * d;
}

} // namespace

NearestIndex::NearestIndex(const RgbQuad* palette, uint32_t count, uint64_t queries)
{
    // A repeated colour can never beat its first occurrence, so it is left out.
    for (uint32_t i = 0; palette && i < count && i < 256; ++i) {
        const Candidate e{palette[i].red, palette[i].green, palette[i].blue, static_cast<uint8_t>(i)};
        if (std::none_of(entries_.begin(), entries_.end(), [&e](const Candidate& o) {
                return o.red == e.red && o.green == e.green && o.blue == e.blue;
            }))
            entries_.push_back(e);
    }
    const int finest = queries == 0 || queries >= kFineQueries ? 5 : 4;
    for (int bits = 2; bits <= finest; ++bits) {
        Level& l = levels_.emplace_back();
        l.bits = bits;
        l.spans.assign(size_t{1} << (3 * bits), Span{0, kNotBuilt});
    }
}

// The list of cell (r, g, b) of a level, in that level's cell units: every
// entry of the enclosing cell's list (all entries at the top) that is the
// nearest for at least one colour of the cell, i.e. whose closest approach to
// the cell is no farther than the best worst case. The enclosing list holds
// every such entry in index order, and the result keeps that order, so the
// first of equals in it is still the lowest index.
NearestIndex::Span NearestIndex::Cell(size_t level, uint32_t r, uint32_t g, uint32_t b)
{
    Level& l = levels_[level];
    Span& s = l.spans[(r << (2 * l.bits)) | (g << l.bits) | b];
    if (s.count != kNotBuilt) return s;
    const Candidate* from = entries_.data();
    uint32_t count = static_cast<uint32_t>(entries_.size());
    if (level > 0) {
        const Span parent = Cell(level - 1, r >> 1, g >> 1, b >> 1);
        from = levels_[level - 1].pool.data() + parent.first;
        count = parent.count;
    }
    const int32_t side = 256 >> l.bits;
    const int32_t r0 = static_cast<int32_t>(r) * side, g0 = static_cast<int32_t>(g) * side,
                  b0 = static_cast<int32_t>(b) * side;
    const int32_t r1 = r0 + side - 1, g1 = g0 + side - 1, b1 = b0 + side - 1;
    int32_t bestWorst = INT32_MAX;
    for (uint32_t i = 0; i < count; ++i)
        bestWorst = std::min(bestWorst, FarthestSq(from[i].red, r0, r1) + FarthestSq(from[i].green, g0, g1) +
                                            FarthestSq(from[i].blue, b0, b1));
    // Room for the whole enclosing list first, so the parent's pool (a
    // different vector) and this one are never touched by a reallocation mid-loop.
    const size_t first = l.pool.size();
    l.pool.resize(first + count + 3);
    Candidate* out = l.pool.data() + first;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        out[kept] = from[i];
        kept += NearestSq(from[i].red, r0, r1) + NearestSq(from[i].green, g0, g1) + NearestSq(from[i].blue, b0, b1) <=
                bestWorst;
    }
    // Find reads the lists of the last level four entries at a time.
    if (level + 1 == levels_.size())
        while (kept % 4 && kept) out[kept] = out[kept - 1], ++kept;
    l.pool.resize(first + kept);
    s = Span{static_cast<uint32_t>(first), kept};
    return s;
}

} // namespace vex
