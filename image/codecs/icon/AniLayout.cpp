/*
 * Lays out animated-cursor files in RIFF form: tags and chunks are compared or appended four bytes
 * at a time, a 36-byte header is read as nine little-endian words, and AppendAniFile writes a RIFF
 * "ACON" file of an anih header, optional rate and seq chunks, and a LIST "fram" of icon chunks.
 * Sizes are summed before anything is appended, so a file over 32 bits fails and leaves out
 * untouched.
 */
#include "image/codecs/icon/AniLayout.h"

#include <cstring>

#include "image/ByteOrder.h"

namespace vex {
namespace {

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void PutChunk(std::vector<uint8_t>& out, const char* tag, std::span<const uint32_t> values)
{
    PutTag(out, tag);
    AppendLe32(out, static_cast<uint32_t>(4 * values.size()));
    for (uint32_t v : values) AppendLe32(out, v);
}

} // namespace

bool IsAniTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// head needs 12 readable bytes: "RIFF" at 0, the size at 4, and the form type at 8.
bool IsAniForm(const uint8_t* head) { return IsAniTag(head, "RIFF") && IsAniTag(head + 8, "ACON"); }

AniHeader ReadAniHeader(const uint8_t* raw)
{
    return AniHeader{Le32(raw),      Le32(raw + 4),  Le32(raw + 8),  Le32(raw + 12), Le32(raw + 16),
                     Le32(raw + 20), Le32(raw + 24), Le32(raw + 28), Le32(raw + 32)};
}

bool AppendAniFile(const AniHeader& header, std::span<const uint32_t> rates, std::span<const uint32_t> sequence,
                   std::span<const std::vector<uint8_t>* const> icons, std::vector<uint8_t>& out)
{
    uint64_t listSize = 4;
    // Each icon adds its 8-byte chunk header plus its size rounded up to even: icons of 765 and
    // 1000 bytes give 4 + 774 + 1008 = 1786.
    for (const auto* icon : icons) listSize += 8 + (icon->size() + 1) / 2 * 2;
    const auto chunk = [](size_t count) { return count ? 8 + 4 * uint64_t{count} : 0; };
    // Empty rate or seq lists add 0, matching the chunks skipped below.
    const uint64_t riffSize = 4 + (8 + kAniHeaderSize) + chunk(rates.size()) + chunk(sequence.size()) + 8 + listSize;
    if (riffSize > UINT32_MAX) return false;

    PutTag(out, "RIFF");
    AppendLe32(out, static_cast<uint32_t>(riffSize));
    PutTag(out, "ACON");
    PutTag(out, "anih");
    AppendLe32(out, kAniHeaderSize);
    for (uint32_t v : {header.headerSize, header.frames, header.steps, header.width, header.height, header.bitCount,
                       header.planes, header.rate, header.flags})
        AppendLe32(out, v);
    if (!rates.empty()) PutChunk(out, "rate", rates);
    if (!sequence.empty()) PutChunk(out, "seq ", sequence);
    PutTag(out, "LIST");
    AppendLe32(out, static_cast<uint32_t>(listSize));
    PutTag(out, "fram");
    for (const auto* icon : icons) {
        PutTag(out, "icon");
        AppendLe32(out, static_cast<uint32_t>(icon->size()));
        out.insert(out.end(), icon->begin(), icon->end());
        // Odd-sized icons get one pad byte, as the size sum above assumed.
        if (icon->size() & 1) out.push_back(0);
    }
    return true;
}

} // namespace vex
