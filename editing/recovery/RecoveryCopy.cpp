// The recovery copy's writer and its hostile-safe reader.

#include "editing/recovery/RecoveryCopy.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "editing/FrameImage.h"
#include "editing/templates/TemplateLibraryFile.h"
#include "image/Limits.h"

namespace vex {
namespace {

// Eight fixed bytes that close every copy; the reader requires them as the very last bytes, so a
// copy that is cut short or has bytes after them is rejected.
constexpr char kEndMark[8] = {'V', 'X', 'M', 'E', 'N', 'D', '\0', '\0'};

// Serialises values little-endian through the caller's byte sink; after the first failed write
// every later write is skipped, so callers test Ok once at the end.
class Writer {
public:
    explicit Writer(const std::function<bool(const uint8_t*, size_t)>& put) : put_(put) {}
    bool Ok() const { return ok_; }
    void Bytes(const void* data, size_t n)
    {
        // A zero-length write never reaches the sink, so an empty text writes only its length.
        if (ok_ && n) ok_ = put_(static_cast<const uint8_t*>(data), n);
    }
    void U8(uint32_t v)
    {
        const uint8_t b = uint8_t(v);
        Bytes(&b, 1);
    }
    void U16(uint32_t v)
    {
        // Low byte first: 0x1234 goes out as 34 then 12.
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    // The low 32 bits go first, then the high ones, the order Reader::I64 reads them back.
    void I64(int64_t v)
    {
        U32(uint32_t(uint64_t(v)));
        U32(uint32_t(uint64_t(v) >> 32));
    }
    // The float's bit pattern is written, not a rounded value, so it comes back exactly.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Rect(const RasterRect& r)
    {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }
    void Quad(RgbQuad q)
    {
        // Written in blue, green, red, reserved order.
        const uint8_t b[4] = {q.blue, q.green, q.red, q.reserved};
        Bytes(b, 4);
    }
    void Text(const std::string& s)
    {
        // A 32-bit byte count, then the bytes, with no terminator.
        U32(uint32_t(s.size()));
        Bytes(s.data(), s.size());
    }

private:
    // Held by reference, so the sink must outlive the Writer.
    const std::function<bool(const uint8_t*, size_t)>& put_;
    bool ok_ = true;
};

// Reads from a fixed span with a cursor; after the first failure every Take returns null, so the
// scalar readers yield 0 and parsing can run on unchecked until Ok is tested.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    void Fail(const char* why)
    {
        // Only the first reason is kept, since later failures follow from it.
        if (error_.empty()) error_ = why;
    }
    size_t Left() const { return bytes_.size() - at_; }
    // The next n bytes, or none (and the copy is truncated).
    const uint8_t* Take(uint64_t n)
    {
        if (!Ok()) return nullptr;
        // Comparing n with the bytes left, rather than adding n to the cursor, cannot overflow
        // even for a declared length near 2^64.
        if (n > Left()) {
            Fail("the recovery copy is truncated");
            return nullptr;
        }
        const uint8_t* p = bytes_.data() + at_;
        at_ += size_t(n);
        return p;
    }
    uint32_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    bool Flag()
    {
        const uint32_t v = U8();
        // Only 0 and 1 are accepted; a truncated read already failed in Take and yields false.
        if (v > 1) Fail("the recovery copy is damaged");
        return v == 1;
    }
    uint32_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? uint32_t{p[0]} | uint32_t{p[1]} << 8 : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24 : 0;
    }
    int32_t I32() { return int32_t(U32()); }
    int64_t I64()
    {
        const uint64_t low = U32();
        // The low word is read in its own statement because the order of two U32 calls inside one
        // expression would be unspecified.
        return int64_t(low | uint64_t{U32()} << 32);
    }
    float F32()
    {
        const float v = std::bit_cast<float>(U32());
        // NaN and infinities are refused, so an angle read back is finite whenever the reader is
        // still Ok.
        if (!std::isfinite(v)) Fail("the recovery copy is damaged");
        return v;
    }
    RasterRect Rect()
    {
        RasterRect r;
        // Separate statements keep the read order left, top, right, bottom, matching Writer::Rect.
        r.left = I32();
        r.top = I32();
        r.right = I32();
        r.bottom = I32();
        return r;
    }
    RgbQuad Quad()
    {
        const uint8_t* p = Take(4);
        return p ? RgbQuad{p[0], p[1], p[2], p[3]} : RgbQuad{};
    }
    std::string Text(uint32_t cap)
    {
        const uint32_t n = U32();
        // The cap is tested before Take, so an oversized length fails even when the bytes are
        // present; otherwise the string holds exactly n bytes, embedded zeros included.
        if (n > cap) {
            Fail("the recovery copy holds a text beyond its limit");
            return {};
        }
        const uint8_t* p = Take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }
    template <size_t N>
    void Field(std::array<char, N>& field)
    {
        if (const uint8_t* p = Take(N)) std::memcpy(field.data(), p, N);
        // The last byte is forced to zero whether or not the Take succeeded, so the field stays
        // terminated even for a truncated copy or a stored field without a terminator.
        field[N - 1] = '\0';
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    std::string error_;
};

// ---- one raster ----

void PutRaster(Writer& w, const Raster& r)
{
    // A validity flag; an invalid raster writes only the metadata that follows the pixel block.
    w.U8(r.IsValid() ? 1 : 0);
    if (r.IsValid()) {
        const uint32_t width = r.GetWidth(), height = r.GetHeight();
        w.U32(width);
        w.U32(height);
        w.U16(r.GetBpp());
        w.U32(r.GetClrImportant());
        w.U32(r.GetNumColors());
        // The reader expects exactly as many quads as the colour count written just before.
        if (const RgbQuad* pal = r.GetPalette())
            for (uint32_t i = 0; i < r.GetNumColors(); ++i) w.Quad(pal[i]);
        // All rows with their padding; the reader expects RowStride(width, bpp) times height bytes
        // here.
        w.Bytes(r.GetBits(0), size_t(uint64_t{r.GetEffWidth()} * height));
        // Alpha and selection planes hold one byte per pixel, width times height in all.
        const uint64_t plane = uint64_t{width} * height;
        w.U8(r.AlphaIsValid() ? 1 : 0);
        if (r.AlphaIsValid()) w.Bytes(r.AlphaGetPointer(), size_t(plane));
        w.U8(r.SelectionIsValid() ? 1 : 0);
        if (r.SelectionIsValid()) w.Bytes(r.SelectionGetPointer(), size_t(plane));
    }
    // The fields from here on are written for every raster, valid or not.
    w.U32(r.GetType());
    w.I32(r.GetTransIndex());
    w.Quad(r.GetStoredTransColor());
    w.U8(r.GetJpegQuality());
    w.U8(r.JpegQualityChosen() ? 1 : 0);
    w.I32(r.GetFrame());
    w.I32(r.GetNumFrames());
    w.U32(r.GetFrameDelay());
    w.I32(r.GetXDPI());
    w.I32(r.GetYDPI());
    w.Rect(r.GetSelectionBox());
    w.U8(r.GetAlphaMax());
    w.U8(r.IsAlphaPaletteEnabled() ? 1 : 0);
    w.U8(r.IsEnabled() ? 1 : 0);
    w.I32(r.GetXOffset());
    w.I32(r.GetYOffset());
    w.U32(r.GetCodecOption());
    w.Rect(r.GetFrameRect());
    w.U16(r.GetHotspotX());
    w.U16(r.GetHotspotY());
    w.U32(r.GetNominalSize());
    // The reader refuses a comment longer than kCommentSize - 1 bytes.
    w.Text(std::string(r.GetComment()));
}

// Reads a raster in Writer order and returns false on the first problem, leaving the reason in the
// reader and the raster possibly half made.
bool TakeRaster(Reader& in, Raster& r)
{
    if (in.Flag()) {
        // All header fields are read before any check, because a read after a failure yields 0 and
        // a single Ok test then catches truncation.
        const uint32_t width = in.U32(), height = in.U32(), bpp = in.U16();
        const uint32_t important = in.U32(), colours = in.U32();
        if (!in.Ok()) return false;
        // Only depths 1, 4, 8 and 24; a paletted depth must declare exactly 2^bpp colours (256 for
        // 8 bpp) and 24 bpp must declare none.
        if (!SideInRange(width) || !SideInRange(height) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) ||
            colours != (bpp == 24 ? 0u : 1u << bpp) || important > 256) {
            in.Fail("the recovery copy holds a frame of an impossible size or depth");
            return false;
        }
        // Everything the frame declares must be in the copy before the
        // frame is made: a few bytes cannot ask for gigabytes.
        const auto stride = RowStride(width, bpp);
        // CheckedMul yields nothing on overflow, so rows is empty when the total row size cannot
        // be represented.
        const auto rows = stride ? CheckedMul(*stride, height) : std::nullopt;
        // Rows are checked against Left before being subtracted from it, so the subtraction cannot
        // wrap; for example, 8 bpp with 256 colours needs 1024 palette bytes on top of the rows.
        if (!rows || *rows > in.Left() || uint64_t{colours} * 4 > in.Left() - *rows) {
            in.Fail("the recovery copy is truncated");
            return false;
        }
        // The frame is created only once its bytes are known to be present; a failed Create is
        // reported as the memory limit.
        if (!r.Create(width, height, bpp, 0)) {
            in.Fail("the recovery copy holds a frame beyond the memory limit");
            return false;
        }
        std::vector<RgbQuad> palette(colours);
        // The palette bytes were counted above, so these reads cannot run short.
        for (RgbQuad& q : palette) q = in.Quad();
        r.SetPalette(palette.data(), colours);
        r.SetClrImportant(important);
        const uint8_t* bits = in.Take(*rows);
        if (!bits) return false;
        std::memcpy(r.GetBits(0), bits, size_t(*rows));
        const uint64_t plane = uint64_t{width} * height;
        if (in.Flag()) {
            // Each plane is taken before its buffer is made, so a truncated copy fails without
            // allocating it.
            const uint8_t* alpha = in.Take(plane);
            if (!alpha) return false;
            if (!r.AlphaCreate()) {
                in.Fail("the recovery copy holds a frame beyond the memory limit");
                return false;
            }
            std::memcpy(r.AlphaGetPointer(), alpha, size_t(plane));
        }
        if (in.Flag()) {
            const uint8_t* selection = in.Take(plane);
            if (!selection) return false;
            if (!r.SelectionCreate()) {
                in.Fail("the recovery copy holds a frame beyond the memory limit");
                return false;
            }
            std::memcpy(r.SelectionGetPointer(), selection, size_t(plane));
        }
    }
    // Metadata follows whether or not the raster held pixels, and any failure here shows in the
    // final Ok.
    r.SetType(in.U32());
    r.SetTransIndex(in.I32());
    r.SetTransColor(in.Quad());
    const uint8_t quality = uint8_t(in.U8());
    // The quality byte is always consumed but applied only when its flag is set, otherwise the
    // raster keeps its own quality.
    if (in.Flag()) r.SetJpegQuality(quality);
    r.SetFrame(in.I32());
    r.SetNumFrames(in.I32());
    r.SetFrameDelay(in.U32());
    const int32_t xDpi = in.I32(), yDpi = in.I32();
    // Resolution is applied only to a raster that holds pixels.
    if (r.IsValid()) {
        r.SetXDPI(xDpi);
        r.SetYDPI(yDpi);
    }
    r.SetSelectionBox(in.Rect());
    r.SetAlphaMax(uint8_t(in.U8()));
    r.AlphaPaletteEnable(in.Flag());
    r.Enable(in.Flag());
    // x is read in its own statement because the order in which function arguments are evaluated
    // is unspecified.
    const int32_t xOffset = in.I32();
    r.SetOffset(xOffset, in.I32());
    r.SetCodecOption(in.U32());
    r.SetFrameRect(in.Rect());
    // Same reason as for the offset: x is read before y.
    const uint32_t hotX = in.U16();
    r.SetHotspot(hotX, in.U16());
    r.SetNominalSize(in.U32());
    // A comment longer than kCommentSize - 1 bytes fails the read rather than being cut.
    r.SetComment(in.Text(kCommentSize - 1).c_str());
    // True only when every read and check so far succeeded.
    return in.Ok();
}

// ---- a template layer's description ----

void PutFont(Writer& w, const FontRecord& f)
{
    w.I32(f.height);
    w.I32(f.width);
    w.I32(f.escapement);
    w.I32(f.orientation);
    w.I32(f.weight);
    // The eight one-byte fields in a fixed order that TakeFont repeats.
    for (uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                      f.pitchAndFamily})
        w.U8(b);
    // The whole face-name array, trailing bytes included, so its length is fixed by the array
    // size.
    w.Bytes(f.faceName.data(), f.faceName.size());
}

void TakeFont(Reader& in, FontRecord& f)
{
    f.height = in.I32();
    f.width = in.I32();
    f.escapement = in.I32();
    f.orientation = in.I32();
    f.weight = in.I32();
    for (uint8_t* b : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision, &f.clipPrecision,
                       &f.quality, &f.pitchAndFamily})
        *b = uint8_t(in.U8());
    in.Field(f.faceName);
}

void PutDescription(Writer& w, const TemplateInfo& d)
{
    // Fixed-size path and name arrays are written whole, with no length prefix.
    w.Bytes(d.currentPath.data(), d.currentPath.size());
    w.Bytes(d.originalPath.data(), d.originalPath.size());
    w.Bytes(d.name.data(), d.name.size());
    for (int32_t v : {d.entryNumber, d.width, d.height}) w.I32(v);
    w.U32(d.fillColor);
    w.U32(d.borderColor);
    w.I32(d.x);
    w.I32(d.y);
    w.U32(d.backgroundColor);
    for (int32_t v : {d.style, d.paddingWidth, d.paddingHeight}) w.I32(v);
    w.U16(d.bitsPerPixel);
    w.I32(d.arrowWidth);
    w.F32(d.arrowAngle);
    w.U8(d.arrowFilled ? 1 : 0);
    w.I32(d.arrowPen);
    w.U32(d.arrowFillColor);
    w.U32(d.arrowColor);
    w.I32(d.arrowStyle);
    PutFont(w, d.font);
    w.F32(d.textAngle);
    w.U32(d.textColor);
    w.I32(d.transparentTextBackground);
}

// Reads in Writer order, then range-checks the sizes; a failure is only recorded in the reader,
// not returned.
void TakeDescription(Reader& in, TemplateInfo& d)
{
    in.Field(d.currentPath);
    in.Field(d.originalPath);
    in.Field(d.name);
    d.entryNumber = in.I32();
    d.width = in.I32();
    d.height = in.I32();
    d.fillColor = in.U32();
    d.borderColor = in.U32();
    d.x = in.I32();
    d.y = in.I32();
    d.backgroundColor = in.U32();
    d.style = in.I32();
    d.paddingWidth = in.I32();
    d.paddingHeight = in.I32();
    d.bitsPerPixel = uint16_t(in.U16());
    d.arrowWidth = in.I32();
    d.arrowAngle = in.F32();
    d.arrowFilled = in.Flag();
    d.arrowPen = in.I32();
    d.arrowFillColor = in.U32();
    d.arrowColor = in.U32();
    d.arrowStyle = in.I32();
    TakeFont(in, d.font);
    d.textAngle = in.F32();
    d.textColor = in.U32();
    d.transparentTextBackground = in.I32();
    // A description sizes what is drawn again from it: the library's bounds hold.
    const auto within = [](int64_t v, int64_t cap) { return v >= -cap && v <= cap; };
    if (!within(d.width, kMaxTemplateSide) || !within(d.height, kMaxTemplateSide) ||
        !within(d.paddingWidth, kMaxTemplateSide) || !within(d.paddingHeight, kMaxTemplateSide) ||
        !within(d.x, kMaxTemplatePosition) || !within(d.y, kMaxTemplatePosition) ||
        !within(d.arrowWidth, kMaxArrowWidth) || !within(d.arrowPen, kMaxArrowPen) ||
        !within(d.font.weight, kMaxFontWeight) || !within(d.font.height, kMaxTemplateSide) ||
        !within(d.font.width, kMaxTemplateSide))
        in.Fail("the recovery copy holds a template beyond its limits");
}

// ---- frames ----

void PutFrame(Writer& w, const CFrameImage& f)
{
    PutRaster(w, f);
    w.Rect(f.GetPlacement());
    // The layer count, followed by each layer's picture, placement, description and optional text.
    w.U32(uint32_t(f.GetLayerCount()));
    for (int32_t i = 0; i < f.GetLayerCount(); ++i) {
        const CTemplateLayer* layer = f.GetLayer(i);
        PutRaster(w, layer->picture);
        w.Rect(layer->picture.GetPlacement());
        PutDescription(w, layer->description);
        w.U8(layer->text ? 1 : 0);
        if (layer->text) w.Text(*layer->text);
    }
}

bool TakeFrame(Reader& in, CFrameImage& f)
{
    if (!TakeRaster(in, f)) return false;
    f.SetPlacement(in.Rect());
    const uint32_t layers = in.U32();
    // An excessive count fails before any layer is added, and the loop condition then stops at
    // once.
    if (layers > kRecoveryMaxLayers) in.Fail("the recovery copy holds more template layers than allowed");
    for (uint32_t i = 0; i < layers && in.Ok(); ++i) {
        // A blank layer is appended and then filled in place through GetLayer.
        f.AddLayer(Raster());
        CTemplateLayer* layer = f.GetLayer(int32_t(i));
        if (!TakeRaster(in, layer->picture)) return false;
        layer->picture.SetPlacement(in.Rect());
        TakeDescription(in, layer->description);
        // Without the flag the text stays empty; with it, up to kRecoveryMaxTextBytes are read.
        if (in.Flag()) layer->text = in.Text(kRecoveryMaxTextBytes);
    }
    return in.Ok();
}

} // namespace

// Writes magic, version, header, every frame and the end mark; the result is false if any sink
// call failed, and nothing is written after that failure.
bool EncodeRecoveryCopy(const RecoveryCopy& copy, const std::function<bool(const uint8_t*, size_t)>& put)
{
    Writer w(put);
    w.Bytes(kRecoveryMagic, sizeof kRecoveryMagic);
    w.U32(kRecoveryVersion);
    w.I64(copy.savedAtMs);
    w.U32(copy.type);
    // Path and name are cut to the reader's caps, so a long value still decodes instead of failing
    // the read.
    w.Text(copy.originalPath.substr(0, kRecoveryMaxPathBytes));
    w.Text(copy.untitledName.substr(0, kRecoveryMaxNameBytes));
    const CEditableImage& image = copy.image;
    w.I32(image.GetAnimated());
    w.U32(uint32_t(image.GetFrameCount()));
    for (int32_t i = 0; i < image.GetFrameCount(); ++i) PutFrame(w, *image.GetFrame(i));
    w.Bytes(kEndMark, sizeof kEndMark);
    return w.Ok();
}

// With headerOnly the frames and end mark are skipped while frameCount still receives the declared
// count; on failure error holds the first reason and out may be partly filled.
bool DecodeRecoveryCopy(std::span<const uint8_t> bytes, RecoveryCopy& out, std::string& error, bool headerOnly,
                        uint32_t* frameCount)
{
    Reader in(bytes);
    const uint8_t* magic = in.Take(sizeof kRecoveryMagic);
    if (!magic || std::memcmp(magic, kRecoveryMagic, sizeof kRecoveryMagic) != 0) {
        error = "not a recovery copy";
        return false;
    }
    if (in.U32() != kRecoveryVersion) {
        // A copy cut inside the version field reports truncation rather than another version,
        // since that failed read yields 0.
        error = in.Ok() ? "a recovery copy of another version" : in.Error();
        return false;
    }
    out.savedAtMs = in.I64();
    out.type = in.U32();
    out.originalPath = in.Text(kRecoveryMaxPathBytes);
    out.untitledName = in.Text(kRecoveryMaxNameBytes);
    const int32_t animated = in.I32();
    const uint32_t frames = in.U32();
    // Tested only while reads succeed, so an earlier truncation stays the reported error.
    if (in.Ok() && frames > uint32_t(kMaxFrames)) in.Fail("the recovery copy holds more frames than allowed");
    // Reported before the frames are read, even when the count is over the limit.
    if (frameCount) *frameCount = frames;
    // Past the version check the image is always reset, so a header-only or failed decode leaves
    // it empty or partial, never stale.
    out.image = CEditableImage{};
    if (in.Ok() && !headerOnly) {
        out.image.SetAnimated(animated);
        for (uint32_t i = 0; i < frames && in.Ok(); ++i) {
            CFrameImage frame;
            if (!TakeFrame(in, frame)) break;
            // A blank frame is appended and then replaced by the decoded one, so the image grows
            // only by frames that parsed completely.
            out.image.Append(Raster());
            out.image.SetFrame(out.image.GetFrameCount() - 1, std::move(frame));
        }
        const uint8_t* end = in.Take(sizeof kEndMark);
        // A different mark or any byte after it counts as damage; a missing mark was already
        // reported by Take as truncation.
        if (end && (std::memcmp(end, kEndMark, sizeof kEndMark) != 0 || in.Left() != 0))
            in.Fail("the recovery copy is damaged");
    }
    // Any failure, in the header or in a frame, becomes the returned error.
    if (!in.Ok()) {
        error = in.Error();
        return false;
    }
    return true;
}

} // namespace vex
