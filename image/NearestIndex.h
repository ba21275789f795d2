#pragma once
// The nearest palette entry of a colour, answered exactly as a scan of the
// entries in order would (squared distance, lowest index among equals), but
// from a short list of candidates per cell of a grid over the colour cube.
// The lists are built on first use, each from the list of the cell twice as
// large around it, so building the ones a picture needs stays cheap next to
// the pixels. For loops that map many colours onto one palette that does not
// change meanwhile.

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/Raster.h"

namespace vex {

class NearestIndex {
public:
    // Considers the first count entries of the palette. queries, when known,
    // is about how many colours will be asked: few colours are answered from
    // cells of 16 x 16 x 16, many from finer cells that cost more to build.
    NearestIndex(const RgbQuad* palette, uint32_t count, uint64_t queries = 0);

    uint8_t Find(RgbQuad c)
    {
        if (entries_.empty()) return 0;
        const Level& l = levels_.back();
        const int drop = 8 - l.bits;
        const uint32_t r = uint32_t{c.red} >> drop, g = uint32_t{c.green} >> drop, b = uint32_t{c.blue} >> drop;
        Span s = l.spans[(r << (2 * l.bits)) | (g << l.bits) | b];
        if (s.count == kNotBuilt) s = Cell(levels_.size() - 1, r, g, b);
#if defined(__SSE2__)
        return Nearest(l.pool.data() + s.first, s.count, _mm_set_epi16(0, c.blue, c.green, c.red, 0, c.blue, c.green, c.red));
#else
        const Candidate* e = l.pool.data() + s.first;
        // Distance above the index: the smallest key is the nearest entry, and
        // among equals the lowest index, as a scan in index order keeps it.
        uint32_t best = UINT32_MAX;
        for (uint32_t i = 0; i < s.count; ++i) {
            const int32_t dr = e[i].red - c.red, dg = e[i].green - c.green, db = e[i].blue - c.blue;
            best = std::min(best, static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 8 | e[i].index);
        }
        return static_cast<uint8_t>(best);
#endif
    }

#if defined(__SSE2__)
    // Find for a colour held as 16-bit lanes, blue, green, red and 0, each
    // channel 0 to 255: the same answer without unpacking it first.
    uint8_t FindLanes(__m128i bgr)
    {
        if (entries_.empty()) return 0;
        const Level& l = levels_.back();
        const __m128i cell = _mm_srli_epi16(bgr, 8 - l.bits);
        const auto b = static_cast<uint32_t>(_mm_extract_epi16(cell, 0)), g = static_cast<uint32_t>(_mm_extract_epi16(cell, 1)),
                   r = static_cast<uint32_t>(_mm_extract_epi16(cell, 2));
        Span s = l.spans[(r << (2 * l.bits)) | (g << l.bits) | b];
        if (s.count == kNotBuilt) s = Cell(levels_.size() - 1, r, g, b);
        const __m128i rgb = _mm_shufflelo_epi16(bgr, _MM_SHUFFLE(3, 0, 1, 2));
        return Nearest(l.pool.data() + s.first, s.count, _mm_unpacklo_epi64(rgb, rgb));
    }
#endif

private:
    struct Candidate {
        uint8_t red, green, blue, index;
    };

#if defined(__SSE2__)
    // The nearest of count candidates to colour (red, green, blue and 0 in
    // both halves), four at a time: the lists of the last level are padded to
    // a multiple of four with copies of their last entry, which change no
    // minimum. Distance above the index: the smallest key is the nearest
    // entry, and among equals the lowest index, as a scan in index order
    // keeps it. Keys stay below 2^26, so signed comparisons order them.
    static uint8_t Nearest(const Candidate* e, uint32_t count, __m128i colour)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        auto smaller = [](__m128i a, __m128i b) {
            const __m128i less = _mm_cmplt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
        };
        __m128i keys = _mm_set1_epi32(INT32_MAX);
        for (uint32_t i = 0; i < count; i += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + i));
            const __m128i low = _mm_sub_epi16(_mm_and_si128(_mm_unpacklo_epi8(four, zero), rgb), colour);
            const __m128i high = _mm_sub_epi16(_mm_and_si128(_mm_unpackhi_epi8(four, zero), rgb), colour);
            // Per candidate, red^2 + green^2 in one lane and blue^2 in the next.
            const __m128 sumLow = _mm_castsi128_ps(_mm_madd_epi16(low, low));
            const __m128 sumHigh = _mm_castsi128_ps(_mm_madd_epi16(high, high));
            const __m128i distance =
                _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(sumLow, sumHigh, _MM_SHUFFLE(2, 0, 2, 0))),
                              _mm_castps_si128(_mm_shuffle_ps(sumLow, sumHigh, _MM_SHUFFLE(3, 1, 3, 1))));
            keys = smaller(_mm_or_si128(_mm_slli_epi32(distance, 8), _mm_srli_epi32(four, 24)), keys);
        }
        keys = smaller(_mm_shuffle_epi32(keys, _MM_SHUFFLE(1, 0, 3, 2)), keys);
        keys = smaller(_mm_shuffle_epi32(keys, _MM_SHUFFLE(2, 3, 0, 1)), keys);
        return static_cast<uint8_t>(_mm_cvtsi128_si32(keys));
    }
#endif
    // A run of candidates in its level's pool; count is kNotBuilt until first asked.
    struct Span {
        uint32_t first = 0, count = 0;
    };
    static constexpr uint32_t kNotBuilt = UINT32_MAX;
    struct Level {
        int bits = 0; // cells per channel: 1 << bits
        std::vector<Span> spans;
        std::vector<Candidate> pool;
    };

    Span Cell(size_t level, uint32_t r, uint32_t g, uint32_t b);

    std::vector<Candidate> entries_; // distinct colours, each at its lowest index
    std::vector<Level> levels_;      // coarse to fine; Find reads the last
};

} // namespace vex
