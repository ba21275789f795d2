/*
 * Manages the memory of one image. Create checks the requested size against a process-wide limit,
 * then allocates a single zeroed block that holds the 40-byte header, the palette and the padded
 * rows. Destroy frees that block, the alpha plane and the selection mask, unless the image is a
 * ghost. Copy gives this image its own new buffers, Transfer takes over the source's pointers and
 * empties the source, and Ghost shares the source's pointers without owning them. head_ is the
 * working header, and any change to it reaches the block only through StoreInfoHeader. The virtual
 * codec entry points fail unless a codec overrides them.
 */
#include "image/ByteOrder.h"
#include "image/Raster.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/AllocationFailures.h"
#include "image/Limits.h"

namespace vex {
namespace {

// A picture of many megabytes is touched whole by its decoder: large pages
// take one fault where small ones take hundreds. Only a hint.
void AskForLargePages(void* block, uint64_t bytes)
{
    // Two mebibytes. Blocks under four of these (eight mebibytes) get no advice.
    constexpr uint64_t kLargePage = 2u << 20;
    if (bytes < 4 * kLargePage) return;
    // Only whole large pages inside the block are advised. For a block at 3 MiB of 9 MiB, begin
    // rounds up to 4 MiB and end rounds down to 12 MiB, so 8 MiB are advised.
    const auto begin = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

namespace {

// Maps any request to a supported depth: 0 and 1 give 1, 2 to 4 give 4, 5 to 8 give 8, and every
// larger value (16 and 32 included) gives 24.
uint32_t NormaliseBpp(uint32_t bpp)
{
    if (bpp <= 1) return 1;
    if (bpp <= 4) return 4;
    if (bpp <= 8) return 8;
    return 24;
}

// Rounds half up: 96 dpi gives 96 × 39.37… = 3779.53, which becomes 3780.
int32_t DpiToPelsPerMeter(int32_t dpi)
{
    // Resolutions read from files can be absurd; the header field saturates.
    return static_cast<int32_t>(std::clamp(std::floor(dpi * 39.37007874015748 + 0.5), -2147483648.0, 2147483647.0));
}

// Relaxed ordering is enough because these counters order no other memory.
std::atomic<uint64_t> gMemoryLimit{kMaxImageBytes};
std::atomic<uint64_t> gAllocationFailures{0};

} // namespace

uint64_t RasterMemoryLimit()
{
    return gMemoryLimit.load(std::memory_order_relaxed);
}

void SetRasterMemoryLimit(uint64_t bytes)
{
    // The limit can be lowered but never raised above kMaxImageBytes.
    gMemoryLimit.store(std::min(bytes, kMaxImageBytes), std::memory_order_relaxed);
}

uint64_t AllocationFailures()
{
    return gAllocationFailures.load(std::memory_order_relaxed);
}

void NoteAllocationFailure()
{
    gAllocationFailures.fetch_add(1, std::memory_order_relaxed);
}

// Writes exactly 40 little-endian bytes at the fixed field offsets, so d must have room for all of
// them. LoadInfoHeader reads the same layout back.
void StoreInfoHeader(uint8_t* d, const BitmapInfoHeader& h)
{
    StoreLe32(d + 0, h.size);
    StoreLe32(d + 4, static_cast<uint32_t>(h.width));
    StoreLe32(d + 8, static_cast<uint32_t>(h.height));
    StoreLe16(d + 12, h.planes);
    StoreLe16(d + 14, h.bitCount);
    StoreLe32(d + 16, h.compression);
    StoreLe32(d + 20, h.sizeImage);
    StoreLe32(d + 24, static_cast<uint32_t>(h.xPelsPerMeter));
    StoreLe32(d + 28, static_cast<uint32_t>(h.yPelsPerMeter));
    StoreLe32(d + 32, h.clrUsed);
    StoreLe32(d + 36, h.clrImportant);
}

BitmapInfoHeader LoadInfoHeader(const uint8_t* s)
{
    BitmapInfoHeader h;
    h.size = Le32(s + 0);
    h.width = static_cast<int32_t>(Le32(s + 4));
    h.height = static_cast<int32_t>(Le32(s + 8));
    h.planes = Le16(s + 12);
    h.bitCount = Le16(s + 14);
    h.compression = Le32(s + 16);
    h.sizeImage = Le32(s + 20);
    h.xPelsPerMeter = static_cast<int32_t>(Le32(s + 24));
    h.yPelsPerMeter = static_cast<int32_t>(Le32(s + 28));
    h.clrUsed = Le32(s + 32);
    h.clrImportant = Le32(s + 36);
    return h;
}

Raster::Raster(uint32_t type)
{
    ResetToDefaults(type);
}

Raster::Raster(const Raster& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    ResetToDefaults(src.GetType());
    Copy(src, copyPixels, copySelection, copyAlpha);
}

// Load's result is dropped here, so callers check IsValid or GetLastError.
Raster::Raster(const char* fileName, uint32_t type)
{
    ResetToDefaults(type);
    Load(fileName, type);
}

Raster& Raster::operator=(const Raster& src)
{
    if (this != &src) Copy(src, true, true, true);
    return *this;
}

Raster::Raster(Raster&& src) noexcept
{
    // The new image starts from defaults with type 0, then takes every field and buffer of src.
    ResetToDefaults(0);
    Transfer(src);
}

Raster& Raster::operator=(Raster&& src) noexcept
{
    Transfer(src);
    return *this;
}

Raster::~Raster()
{
    Destroy();
}

// The header's resolution is set to 3780 pels per metre, which matches the 96 dpi default in the
// info record.
void Raster::ResetToDefaults(uint32_t type)
{
    head_ = BitmapInfoHeader{};
    info_ = RasterInfo{};
    info_.type = type;
    head_.xPelsPerMeter = head_.yPelsPerMeter = DpiToPelsPerMeter(96);
}

void Raster::SetLastError(const char* text)
{
    if (!text) text = "";
    // The text may be this image's own message (a reader passing its last
    // error on), so the copy must allow overlap.
    const size_t n = strnlen(text, kLastErrorSize - 1);
    std::memmove(info_.lastError, text, n);
    std::memset(info_.lastError + n, 0, kLastErrorSize - n);
}

void Raster::SetComment(const char* text)
{
    if (!text) text = "";
    // Overlong text is cut at 255 characters, and the last byte is forced to zero because strncpy
    // leaves it unterminated when it truncates.
    std::strncpy(info_.comment, text, kCommentSize - 1);
    info_.comment[kCommentSize - 1] = '\0';
}

void Raster::SetXDPI(int32_t dpi)
{
    info_.xDpi = dpi;
    // The dpi and the header field change together, and the block copy follows if the image has a
    // block.
    head_.xPelsPerMeter = DpiToPelsPerMeter(dpi);
    SyncHeaderToBlock();
}

void Raster::SetYDPI(int32_t dpi)
{
    info_.yDpi = dpi;
    head_.yPelsPerMeter = DpiToPelsPerMeter(dpi);
    SyncHeaderToBlock();
}

void Raster::SyncHeaderToBlock()
{
    if (block_) StoreInfoHeader(block_, head_);
}

uint8_t* Raster::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type)
{
    // Destroying first means every failure below leaves an image with no block, holding only the
    // error text.
    Destroy();
    info_.ghostSource = nullptr;
    block_ = alpha_ = selection_ = nullptr;
    info_.pixels = nullptr;

    const uint32_t depth = NormaliseBpp(bpp);
    if (!SideInRange(width) || !SideInRange(height)) {
        SetLastError("Raster::Create can't allocate memory");
        return nullptr;
    }
    // A paletted depth gets a full palette (2, 16 or 256 entries, four bytes each), and 24 bpp
    // gets none.
    const uint32_t colours = depth == 24 ? 0 : (1u << depth);
    auto stride = RowStride(width, depth);
    auto rows = stride ? BlockSize(*stride, height) : std::nullopt;
    // Each checked step hands on an empty optional as failure. total is header plus palette plus
    // rows, so at 8 bpp it is 40 + 1024 + rows.
    auto total = rows ? CheckedAdd(*rows, kInfoHeaderSize + 4ull * colours) : std::nullopt;
    // The alpha plane and selection mask of an image this size must fit too.
    auto plane = CheckedMul(width, height);
    if (!total || *total > RasterMemoryLimit() || !plane || *plane > RasterMemoryLimit()) {
        NoteAllocationFailure();
        SetLastError("RASTER_MAX_MEMORY exceeded");
        return nullptr;
    }
    // Rows start zeroed so a short or failed decode never shows stale memory.
    auto* block = static_cast<uint8_t*>(std::calloc(*total, 1));
    if (!block) {
        NoteAllocationFailure();
        SetLastError("Raster::Create can't allocate memory");
        return nullptr;
    }
    AskForLargePages(block, *total);
    head_.size = kInfoHeaderSize;
    head_.width = static_cast<int32_t>(width);
    head_.height = static_cast<int32_t>(height);
    head_.planes = 1;
    head_.bitCount = static_cast<uint16_t>(depth);
    head_.compression = 0;
    // sizeImage counts only the padded rows, not the header or palette.
    head_.sizeImage = static_cast<uint32_t>(*rows);
    head_.clrUsed = colours;
    head_.clrImportant = 0;

    info_.type = type;
    info_.stride = static_cast<uint32_t>(*stride);
    info_.lastColorValid = false;
    block_ = block;
    // Pixels start past the header and palette, 1064 bytes in at 8 bpp.
    info_.pixels = block_ + kInfoHeaderSize + 4ull * colours;
    // The block's own header is written last, from the fields just set.
    StoreInfoHeader(block_, head_);
    return block_;
}

void Raster::Destroy()
{
    if (IsGhost()) {
        // A ghost forgets what it borrowed and never frees it.
        block_ = alpha_ = selection_ = nullptr;
        info_.pixels = nullptr;
        info_.ghostSource = nullptr;
        return;
    }
    // The pointers are cleared after freeing, so a second Destroy, or the destructor after one,
    // frees nothing twice.
    std::free(selection_);
    std::free(alpha_);
    std::free(block_);
    selection_ = alpha_ = block_ = nullptr;
    info_.pixels = nullptr;
}

void Raster::CopyInfoFields(const RasterInfo& src)
{
    // Buffer addresses, the ghost link and the nearest-colour cache belong to
    // one image and are never copied.
    const uint32_t stride = info_.stride;
    uint8_t* pixels = info_.pixels;
    const Raster* ghost = info_.ghostSource;
    // Everything else in src's record, its last error included, is taken as is.
    info_ = src;
    info_.stride = stride;
    info_.pixels = pixels;
    info_.ghostSource = ghost;
    info_.lastColorValid = false;
    info_.lastColor = RgbQuad{};
    info_.lastColorIndex = 0;
}

void Raster::Copy(const Raster& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    if (this == &src) return;
    Destroy();
    CopyInfoFields(src.info_);
    head_.xPelsPerMeter = src.head_.xPelsPerMeter;
    head_.yPelsPerMeter = src.head_.yPelsPerMeter;
    // If src has no block, this image ends empty but carries src's settings.
    if (!src.block_) return;
    // If Create fails, its error text stays and the image remains empty.
    if (!Create(src.GetWidth(), src.GetHeight(), src.GetBpp(), src.GetType())) return;
    if (copyPixels) {
        // The sizes match because Create used src's dimensions and depth. The copy covers header,
        // palette and rows, and head_ then takes src's values such as clrImportant.
        std::memcpy(block_, src.block_, GetSize());
        head_ = src.head_;
    } else {
        // Without pixels, only the palette comes across, and the rows stay zeroed from calloc.
        if (src.GetPaletteSize()) std::memcpy(GetPalette(), src.GetPalette(), src.GetPaletteSize());
        head_.clrImportant = src.head_.clrImportant;
        StoreInfoHeader(block_, head_);
    }
    if (copySelection && src.selection_) SelectionCopy(src);
    if (copyAlpha && src.alpha_) AlphaCopy(src);
}

void Raster::CopyInfo(const Raster& src)
{
    // Ignored once the image has a block, so it only prepares an empty image before Create or a
    // decode.
    if (block_) return;
    CopyInfoFields(src.info_);
    head_.xPelsPerMeter = src.head_.xPelsPerMeter;
    head_.yPelsPerMeter = src.head_.yPelsPerMeter;
}

void Raster::Transfer(Raster& src)
{
    if (this == &src) return;
    Destroy();
    head_ = src.head_;
    info_ = src.info_;
    // The source's pointers move over without copying. The source is reset so its destructor frees
    // nothing, and a ghost link moves with the record.
    block_ = src.block_;
    alpha_ = src.alpha_;
    selection_ = src.selection_;
    src.block_ = src.alpha_ = src.selection_ = nullptr;
    src.head_ = BitmapInfoHeader{};
    src.info_ = RasterInfo{};
}

void Raster::Ghost(const Raster& src)
{
    if (this == &src) return;
    Destroy();
    // Header and record are copied by value, but the buffers are shared. src must outlive every
    // use of the ghost, and the ghostSource link stops Destroy from freeing anything.
    head_ = src.head_;
    info_ = src.info_;
    block_ = src.block_;
    alpha_ = src.alpha_;
    selection_ = src.selection_;
    info_.ghostSource = &src;
}

void Raster::Clear(uint8_t value)
{
    // Fills the rows and their padding only, leaving the header and palette untouched.
    if (block_) std::memset(info_.pixels, value, head_.sizeImage);
}

uint8_t* Raster::GetBits(uint32_t row) const
{
    if (!block_) return nullptr;
    if (row == 0) return info_.pixels;
    // Rows are bottom-up, so row 0 is the bottom row. Row 2 at a stride of 300 starts 600 bytes
    // in, and rows past the height give null.
    if (row < GetHeight()) return info_.pixels + static_cast<uint64_t>(row) * info_.stride;
    return nullptr;
}

uint64_t Raster::GetSize() const
{
    if (!block_) return 0;
    // At 8 bpp this is 40 + 1024 + sizeImage.
    return kInfoHeaderSize + uint64_t{GetPaletteSize()} + head_.sizeImage;
}

uint64_t Raster::PlaneBytes() const
{
    // Widened before multiplying so large sides do not wrap in 32 bits.
    return uint64_t{GetWidth()} * GetHeight();
}

// Each failure leaves a message, so a writer can return false at once.
bool Raster::CheckWriter(ByteStream* stream)
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    if (!block_) {
        SetLastError("null image!!!");
        return false;
    }
    return true;
}

// The base decoders and encoder fail and leave no message.
bool Raster::DecodeStream(ByteStream*)
{
    return false;
}

bool Raster::EncodeStream(ByteStream*)
{
    return false;
}

bool Raster::DecodeFile(const char*)
{
    return false;
}

// The base multi-frame writer fails with an error message.
bool Raster::EncodeFrames(ByteStream*, Raster* const*, int)
{
    SetLastError("Encode: Unknown format");
    return false;
}

} // namespace vex
