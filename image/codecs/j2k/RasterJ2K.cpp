// Format detection, the writers' common checks and the presenter shared by
// every reader of the JPEG-2000 family.

#include "image/codecs/j2k/RasterJ2K.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/Limits.h"

namespace vex {
namespace {

constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint8_t kRasSignature[4] = {0x59, 0xA6, 0x6A, 0x95};

// Maps v from the range lo..hi onto 0..255, clamping first and rounding to the nearest step; an
// empty or reversed range gives 0. For lo 0, hi 4095 and v 2048: (2048*255 + 2047) / 4095 = 524287
// / 4095, which gives 128.
uint8_t ToByte(int64_t v, int64_t lo, int64_t hi)
{
    if (hi <= lo) return 0;
    const int64_t c = std::clamp(v, lo, hi);
    return static_cast<uint8_t>(((c - lo) * 255 + (hi - lo) / 2) / (hi - lo));
}

// Straight colour from colour multiplied by its opacity.
uint8_t Unpremultiply(uint8_t c, uint8_t a)
{
    // With no opacity the colour is left as it is, and full opacity needs no change. Otherwise the
    // result is capped at 255 when c exceeds a. For c 100 and a 128: (25500 + 64) / 128, which
    // gives 199.
    if (a == 0 || a == 255) return c;
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255u + a / 2u) / a));
}

uint32_t TypeOf(J2kFormat f)
{
    switch (f) {
    case J2kFormat::Jp2: return TypeJp2;
    case J2kFormat::J2k: return TypeJpc;
    case J2kFormat::Pgx: return TypePgx;
    case J2kFormat::Pnm: return TypePnm;
    case J2kFormat::Ras: return TypeRas;
    default: return TypeUnknown;
    }
}

} // namespace

// Rejects the request when either product comes back empty or the byte count passes the raster
// memory limit. A failed allocation returns false instead of throwing.
bool AllocateSamples(std::vector<int32_t>& samples, uint64_t width, uint64_t height)
{
    const auto count = CheckedMul(width, height);
    const auto bytes = count ? CheckedMul(*count, sizeof(int32_t)) : std::nullopt;
    if (!bytes || *bytes > RasterMemoryLimit()) return false;
    try {
        samples.assign(static_cast<size_t>(*count), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

J2kFormat RasterJ2K::Sniff(ByteStream* stream)
{
    // Up to twelve bytes are read and the position is restored, so a short file still compares
    // only the bytes it has.
    uint8_t head[12] = {};
    const int64_t start = stream->Tell();
    const size_t n = stream->Read(head, 1, sizeof head);
    stream->Seek(start, 0);
    // The twelve-byte JP2 signature is tested first. The four-byte code stream signature only has
    // to match a prefix, so this order keeps the two checks apart.
    if (n >= 12 && std::memcmp(head, kJp2Signature, 12) == 0) return J2kFormat::Jp2;
    if (n >= 4 && std::memcmp(head, kJ2kSignature, 4) == 0) return J2kFormat::J2k;
    if (n >= 4 && std::memcmp(head, kRasSignature, 4) == 0) return J2kFormat::Ras;
    if (n >= 3 && head[0] == 'P' && head[1] == 'G' && (head[2] == ' ' || head[2] == '\t' || head[2] == 'M' ||
                                                       head[2] == 'L'))
        return J2kFormat::Pgx;
    // A PNM file starts with P1 to P6 followed by whitespace or a comment sign. Any other third
    // byte leaves the format unknown.
    if (n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        (head[2] == ' ' || head[2] == '\t' || head[2] == '\n' || head[2] == '\r' || head[2] == '#'))
        return J2kFormat::Pnm;
    return J2kFormat::Unknown;
}

bool RasterJ2K::DecodeStream(ByteStream* stream)
{
    if (!stream) {
        SetLastError("error: cannot open standard input");
        return false;
    }
    // Every type of the family reads with automatic detection, as guessing does.
    const J2kFormat found = Sniff(stream);
    if (found == J2kFormat::Unknown) {
        SetLastError("error: cannot load image data");
        return false;
    }
    bool ok = false;
    switch (found) {
    case J2kFormat::Jp2: ok = DecodeOpenJpeg(stream, true); break;
    case J2kFormat::J2k: ok = DecodeOpenJpeg(stream, false); break;
    case J2kFormat::Pgx: ok = DecodePgx(stream); break;
    case J2kFormat::Pnm: ok = DecodePnm(stream); break;
    case J2kFormat::Ras: ok = DecodeRas(stream); break;
    default: break;
    }
    if (ok) SetType(TypeOf(found));
    else if (!GetLastError()[0]) SetLastError("error: cannot load image data");
    return ok;
}

bool RasterJ2K::Present(const std::vector<J2kComponent>& comps, bool ycc, bool fourthIsAlpha)
{
    if (comps.size() > kMaxComponents) {
        SetLastError("error: too much components");
        return false;
    }
    if (comps.empty()) {
        SetLastError("error: cannot load image data");
        return false;
    }
    // Three components always make a colour image, even if one of them is marked as opacity.
    if (comps.size() == 3) {
        const J2kComponent* colour[3] = {&comps[0], &comps[1], &comps[2]};
        return PresentColour(colour, nullptr, ycc);
    }
    // Colour (or grey) and one opacity component, all of one size.
    const auto isAlpha = [](const J2kComponent& k) { return k.opacity != 0; };
    const auto alpha = std::find_if(comps.begin(), comps.end(), isAlpha);
    const bool oneAlpha = std::count_if(comps.begin(), comps.end(), isAlpha) == 1;
    const bool sameSize = std::all_of(comps.begin(), comps.end(), [&](const J2kComponent& k) {
        return k.width == comps[0].width && k.height == comps[0].height && k.dx == comps[0].dx && k.dy == comps[0].dy;
    });
    // Four components of one size that nothing calls opacity (Pillow writes
    // RGBA so, without channel definitions): colour, then alpha, as other
    // readers take them.
    if (fourthIsAlpha && comps.size() == 4 && sameSize && alpha == comps.end()) {
        const J2kComponent* colour[3] = {&comps[0], &comps[1], &comps[2]};
        return PresentColour(colour, &comps[3], ycc);
    }
    // Exactly one opacity component among components of one size. With four, the other three are
    // colour in their stored order. With two, the other one is grey.
    if (oneAlpha && sameSize && (comps.size() == 4 || comps.size() == 2)) {
        std::vector<const J2kComponent*> colour;
        for (const J2kComponent& k : comps)
            if (k.opacity == 0) colour.push_back(&k);
        if (comps.size() == 2) return PresentGreyAlpha(*colour[0], *alpha);
        return PresentColour(colour.data(), &*alpha, ycc);
    }
    // In any other layout each component is a grey frame and the caller's frame picks one. An
    // out-of-range frame still records the frame count before it fails, so the count can be read
    // back.
    const int32_t frame = GetFrame();
    if (frame < 0 || static_cast<size_t>(frame) >= comps.size()) {
        SetNumFrames(static_cast<int32_t>(comps.size()));
        SetLastError("wrong frame!");
        return false;
    }
    const J2kComponent& k = comps[static_cast<size_t>(frame)];
    if (!Create(k.width, k.height, 8, GetType())) return false;
    SetGrayPalette();
    SetNumFrames(static_cast<int32_t>(comps.size()));
    SetFrame(frame);
    // The bitmap's rows run bottom-up while the samples run top row first, hence the flipped row
    // index.
    for (uint32_t top = 0; top < k.height; ++top) {
        uint8_t* dst = GetBits(k.height - 1 - top);
        const int32_t* src = k.samples + uint64_t{top} * k.width;
        for (uint32_t x = 0; x < k.width; ++x) dst[x] = ToByte(src[x], k.lo, k.hi);
    }
    return true;
}

bool RasterJ2K::PresentColour(const J2kComponent* const comps[3], const J2kComponent* alpha, bool ycc)
{
    // Colour, whatever the chroma subsampling: the first component sets the size.
    const J2kComponent& base = *comps[0];
    if (!Create(base.width, base.height, 24, GetType())) return false;
    if (alpha && !AlphaCreate()) return false;
    const bool premultiplied = alpha && alpha->opacity == 2;
    for (uint32_t top = 0; top < base.height; ++top) {
        const uint32_t y = base.height - 1 - top;
        uint8_t* dst = GetBits(y);
        for (uint32_t x = 0; x < base.width; ++x, dst += 3) {
            int64_t v[3];
            for (int c = 0; c < 3; ++c) {
                const J2kComponent& k = *comps[c];
                // Each component is sampled at the base position scaled by the ratio of
                // subsampling factors, then clamped to its own size. With base dx 1 and chroma dx
                // 2, x 5 reads chroma column 2.
                const uint64_t sx = std::min<uint64_t>(uint64_t{x} * base.dx / std::max(k.dx, 1u), k.width - 1);
                const uint64_t sy = std::min<uint64_t>(uint64_t{top} * base.dy / std::max(k.dy, 1u), k.height - 1);
                v[c] = k.samples[sy * k.width + sx];
            }
            uint8_t rgb[3];
            if (ycc) {
                // Chroma is centred on half its range, which is 128 for 8-bit samples. Y 128 with
                // Cb and Cr at 128 gives luma 128 and zero chroma, so r, g and b all come out as
                // 128.
                const double half1 = double(comps[1]->hi - comps[1]->lo + 1) / 2;
                const double half2 = double(comps[2]->hi - comps[2]->lo + 1) / 2;
                const double luma = double(v[0] - base.lo), cb = double(v[1] - comps[1]->lo) - half1,
                             cr = double(v[2] - comps[2]->lo) - half2;
                const double r = luma + 1.402 * cr, g = luma - 0.344136 * cb - 0.714136 * cr, b = luma + 1.772 * cb;
                rgb[0] = ToByte(std::llround(r), 0, base.hi - base.lo);
                rgb[1] = ToByte(std::llround(g), 0, base.hi - base.lo);
                rgb[2] = ToByte(std::llround(b), 0, base.hi - base.lo);
            } else {
                for (int c = 0; c < 3; ++c) rgb[c] = ToByte(v[c], comps[c]->lo, comps[c]->hi);
            }
            if (alpha) {
                // The alpha component is indexed with the base's x and its own width, so it is
                // read as having the base's size. This is the same-size layout Present passes.
                const uint8_t a = ToByte(alpha->samples[uint64_t{top} * alpha->width + x], alpha->lo, alpha->hi);
                AlphaSet(x, y, a);
                // Opacity 2 means the colour was stored multiplied by alpha, so it is divided back
                // out using the alpha byte just computed.
                if (premultiplied)
                    for (uint8_t& c : rgb) c = Unpremultiply(c, a);
            }
            // The rows hold blue, green, red in that order.
            dst[0] = rgb[2], dst[1] = rgb[1], dst[2] = rgb[0];
        }
    }
    return true;
}

bool RasterJ2K::PresentGreyAlpha(const J2kComponent& grey, const J2kComponent& alpha)
{
    if (!Create(grey.width, grey.height, 8, GetType()) || !AlphaCreate()) return false;
    SetGrayPalette();
    for (uint32_t top = 0; top < grey.height; ++top) {
        const uint32_t y = grey.height - 1 - top;
        uint8_t* dst = GetBits(y);
        const uint64_t row = uint64_t{top} * grey.width;
        for (uint32_t x = 0; x < grey.width; ++x) {
            const uint8_t a = ToByte(alpha.samples[row + x], alpha.lo, alpha.hi);
            const uint8_t g = ToByte(grey.samples[row + x], grey.lo, grey.hi);
            // Grey multiplied by its opacity is divided back out the same way as colour.
            dst[x] = alpha.opacity == 2 ? Unpremultiply(g, a) : g;
            AlphaSet(x, y, a);
        }
    }
    return true;
}

uint8_t RasterJ2K::GreyAt(uint32_t x, uint32_t top) const
{
    // Returns the red channel of the pixel's colour, which for the grayscale images the writers
    // accept is the grey level. Row 0 of `top` is the top row.
    return GetPixelColor(x, GetHeight() - 1 - top).red;
}

bool RasterJ2K::HoldsTransparency() const
{
    // Counts as transparency any one of these: a valid alpha channel, an enabled and valid alpha
    // palette, or a transparent palette index.
    return AlphaIsValid() || (IsAlphaPaletteEnabled() && AlphaPaletteIsValid()) || GetTransIndex() >= 0;
}

bool RasterJ2K::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    // Images under 24 bpp are written as one grey component, and only if they are grayscale.
    // Anything else is rejected before a format is chosen.
    const bool grey = GetBpp() < 24;
    if (grey && !IsGrayScale()) {
        SetLastError("JasPer can save only RGB or GrayScale images");
        return false;
    }
    // The writer is chosen by kind_, the type this codec was built for, not by the image's own
    // type.
    switch (kind_) {
    case TypeJp2: return EncodeOpenJpeg(stream, true, grey);
    case TypeJpc: return EncodeOpenJpeg(stream, false, grey);
    // PGX holds a single grey component, so colour images are refused here and never reach
    // EncodePgx.
    case TypePgx:
        if (!grey) {
            SetLastError("PGX can save only GrayScale images");
            return false;
        }
        return EncodePgx(stream);
    case TypePnm: return EncodePnm(stream, grey);
    case TypeRas: return EncodeRas(stream, grey);
    // A kind_ outside the family has no writer.
    default: SetLastError("error: cannot open standard output"); return false;
    }
}

} // namespace vex
