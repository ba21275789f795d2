/*
 * Reads and writes animated cursor files (RIFF form ACON) as whole embedded icon files plus a
 * table of which icon each step shows and for how long. Parsing walks the top-level chunks through
 * a Span that checks each length against the bytes left, keeps the anih header, rate and seq
 * lists, and hands each LIST fram chunk to ReadFramList for its icon chunks. Steps are resolved
 * only after the walk, so these chunks may come in any order. Writing builds the header from the
 * step count and first step time and leaves the byte layout to AppendAniFile.
 */
#include "theme/AniFile.h"


#include "image/ByteOrder.h"
#include "image/Limits.h"
#include "image/codecs/icon/AniLayout.h"

namespace vex {
namespace {

bool IsTag(const uint8_t* p, const char* tag) { return IsAniTag(p, tag); }

// A cursor between chunk boundaries: every read is checked against its end.
struct Span {
    const uint8_t* p;
    size_t left;

    bool Take(size_t n, const uint8_t*& at)
    {
        if (n > left) return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }
    // Chunks are padded to even sizes; a last odd chunk may lack its pad byte.
    void SkipPad(uint32_t size)
    {
        if ((size & 1) && left > 0) ++p, --left;
    }
};

bool Fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

bool ReadFramList(Span list, AniSteps& out, std::string& error)
{
    // A remainder under 8 bytes cannot hold a chunk header and is ignored.
    while (list.left >= 8) {
        const uint8_t* head = nullptr;
        list.Take(8, head);
        const uint32_t size = Le32(head + 4);
        const uint8_t* body = nullptr;
        if (!list.Take(size, body)) return Fail(error, "animated cursor icon is larger than its list");
        if (IsTag(head, "icon")) {
            // Caps the icons at kMaxFrames, so a list of many tiny chunks cannot grow without
            // bound.
            if (out.icons.size() >= static_cast<size_t>(kMaxFrames)) return Fail(error, "animated cursor has too many icons");
            out.icons.emplace_back(body, body + size);
        }
        list.SkipPad(size);
    }
    return true;
}

} // namespace

bool ParseAniSteps(const uint8_t* data, size_t size, AniSteps& out, std::string& error)
{
    // Cleared first so results from an earlier call on the same object never mix in.
    out = AniSteps{};
    Span file{data, size};
    const uint8_t* riff = nullptr;
    // The 12 bytes are RIFF, its size and the form type; the RIFF size itself is never used, and
    // the walk follows the bytes actually given.
    if (!data || !file.Take(12, riff) || !IsAniForm(riff))
        return Fail(error, "not an animated cursor");
    bool haveHeader = false;
    uint32_t steps = 0, headerRate = 0;
    std::vector<uint32_t> rates, sequence;
    while (file.left >= 8) {
        const uint8_t* head = nullptr;
        file.Take(8, head);
        const uint32_t chunkSize = Le32(head + 4);
        const uint8_t* body = nullptr;
        if (!file.Take(chunkSize, body)) return Fail(error, "animated cursor chunk is larger than the file");
        if (IsTag(head, "anih")) {
            if (chunkSize < kAniHeaderSize) return Fail(error, "animated cursor header is truncated");
            const AniHeader header = ReadAniHeader(body);
            steps = header.steps;
            headerRate = header.rate;
            if (!(header.flags & kAniFlagIcon)) return Fail(error, "animated cursor holds raw bitmaps, not icons");
            // Ties the step count to the file length: a 100-byte file may claim at most 25 steps,
            // so a tiny file cannot make the step loop below run billions of times.
            if (steps == 0 || steps > size / 4 || steps > static_cast<uint32_t>(kMaxFrames))
                return Fail(error, "animated cursor step count does not fit the file");
            haveHeader = true;
        } else if (IsTag(head, "rate") || IsTag(head, "seq ")) {
            std::vector<uint32_t>& list = IsTag(head, "rate") ? rates : sequence;
            // A later chunk of the same kind replaces an earlier one; a trailing part under 4
            // bytes is dropped, so a 10-byte chunk gives 2 entries.
            list.clear();
            for (uint32_t i = 0; i + 4 <= chunkSize; i += 4) list.push_back(Le32(body + i));
        } else if (IsTag(head, "LIST") && chunkSize >= 4 && IsTag(body, "fram")) {
            // Several fram lists all add to the same icon list.
            if (!ReadFramList(Span{body + 4, chunkSize - 4}, out, error)) return false;
        }
        file.SkipPad(chunkSize);
    }
    if (!haveHeader) return Fail(error, "animated cursor has no header");
    if (out.icons.empty()) return Fail(error, "animated cursor holds no icons");
    if (headerRate == 0) headerRate = kAniDefaultRate;
    for (uint32_t k = 0; k < steps; ++k) {
        // Without seq, step k shows icon k; a seq shorter than the step count gives UINT32_MAX for
        // the missing steps, which the next check refuses. With 3 steps, no seq and 2 icons, step
        // 2 fails.
        const uint32_t icon = sequence.empty() ? k : (k < sequence.size() ? sequence[k] : UINT32_MAX);
        if (icon >= out.icons.size()) return Fail(error, "animated cursor step shows an icon the file does not hold");
        // A missing or zero per-step rate takes the header's rate.
        const uint32_t rate = k < rates.size() && rates[k] != 0 ? rates[k] : headerRate;
        out.stepIcon.push_back(icon);
        out.stepJiffies.push_back(rate);
    }
    return true;
}

bool SerializeAniSteps(const std::vector<std::vector<uint8_t>>& stepIcons, const std::vector<uint32_t>& stepJiffies,
                       std::vector<uint8_t>& out, std::string& error)
{
    const size_t steps = stepIcons.size();
    if (steps == 0 || steps != stepJiffies.size() || steps > static_cast<size_t>(kMaxFrames))
        return Fail(error, "an animated cursor needs one time per step");
    // Icons, steps, width, height, bit count and planes (0: the icons say),
    // the default rate, and the flag "the frames are icon files".
    const AniHeader header{kAniHeaderSize, static_cast<uint32_t>(steps), static_cast<uint32_t>(steps), 0, 0, 0, 0,
                           stepJiffies[0], kAniFlagIcon};
    std::vector<const std::vector<uint8_t>*> icons;
    for (const auto& icon : stepIcons) icons.push_back(&icon);
    std::vector<uint8_t> bytes;
    // Built in a local so that out is left untouched on failure.
    if (!AppendAniFile(header, stepJiffies, {}, icons, bytes)) return Fail(error, "the animation is too large for one file");
    out = std::move(bytes);
    return true;
}

} // namespace vex
