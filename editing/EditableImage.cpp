/*
 * Keeps an editable image's frames as shared blocks so that copies are cheap, and implements its
 * frame operations. Each in-place edit goes through MutableFrame, which copies a frame only while
 * another image still holds it. Operations that replace a frame build a new block and put it into
 * the slot, so holders of the old block keep it unchanged. The selection uses the -1 rectangle to
 * mean that there is none.
 */
#include "editing/EditableImage.h"

#include <algorithm>
#include <utility>

#include "editing/FrameImage.h"
#include "image/Limits.h"
#include "processing/Colour.h"
#include "processing/Geometry.h"

namespace vex {

CEditableImage::CEditableImage() = default;
CEditableImage::~CEditableImage() = default;

// Copies the frame pointers, not the frames: both images share each frame until one side edits it.
CEditableImage::CEditableImage(const CEditableImage& src)
    : frames_(src.frames_), animated_(src.animated_), label_(src.label_), secondText_(src.secondText_),
      selection_(src.selection_), floating_(src.floating_)
{
}

CEditableImage& CEditableImage::operator=(const CEditableImage& src)
{
    if (this != &src) {
        // Copying first and then moving leaves this image untouched if the copy throws.
        CEditableImage copy(src);
        *this = std::move(copy);
    }
    return *this;
}

void CEditableImage::Reset()
{
    frames_.clear();
    label_.reset();
    secondText_.reset();
    floating_.reset();
    animated_ = 0;
    // The -1 rectangle is the sentinel that HasSelectionRect tests for.
    selection_ = RasterRect{-1, -1, -1, -1};
}

CFrameImage* CEditableImage::MutableFrame(int32_t index)
{
    if (!IsValidIndex(index)) return nullptr;
    std::shared_ptr<CFrameImage>& slot = frames_[size_t(index)];
    // Shared with a copy (an undo record): this image takes its own before the change.
    if (slot.use_count() > 1) slot = std::make_shared<CFrameImage>(*slot);
    return slot.get();
}

CFrameImage* CEditableImage::GetFrame(int32_t index)
{
    // The non-const accessor detaches like any edit, so even a read through a non-const image can
    // copy a whole frame.
    return MutableFrame(index);
}

const CFrameImage* CEditableImage::GetFrame(int32_t index) const
{
    return IsValidIndex(index) ? frames_[size_t(index)].get() : nullptr;
}

bool CEditableImage::SetFrame(int32_t index, CFrameImage&& frame)
{
    if (!IsValidIndex(index)) return false;
    // The slot gets a new block, so an image sharing the old frame keeps it.
    frames_[size_t(index)] = std::make_shared<CFrameImage>(std::move(frame));
    return true;
}

bool CEditableImage::SharesFrameWith(const CEditableImage& other, int32_t index) const
{
    // Compares block addresses, so an equal but separately copied frame reads as not shared.
    return IsValidIndex(index) && other.IsValidIndex(index) && frames_[size_t(index)] == other.frames_[size_t(index)];
}

Raster* CEditableImage::GetFloatingSelection()
{
    // The same copy-on-write rule as MutableFrame, applied to the floating selection.
    if (floating_ && floating_.use_count() > 1) floating_ = std::make_shared<Raster>(*floating_);
    return floating_.get();
}

void CEditableImage::CountMemory(MemoryTally& tally) const
{
    // The image's own size includes the pointer array's capacity, not just its used slots.
    tally.Add(this, sizeof(CEditableImage) + frames_.capacity() * sizeof(frames_[0]));
    for (const auto& f : frames_) tally.Add(f.get(), FrameBytes(*f));
    if (floating_) tally.Add(floating_.get(), RasterBytes(*floating_));
}

void CEditableImage::GetFrameSize(int32_t index, int32_t& width, int32_t& height) const
{
    const CFrameImage* f = GetFrame(index);
    width = f ? int32_t(f->GetWidth()) : 0;
    height = f ? int32_t(f->GetHeight()) : 0;
}

uint32_t CEditableImage::GetFrameDelay(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    return f ? f->GetFrameDelay() : 0;
}

bool CEditableImage::SetHotspot(int32_t index, uint32_t x, uint32_t y)
{
    CFrameImage* f = MutableFrame(index);
    if (!f) return false;
    f->SetHotspot(x, y);
    return true;
}

uint32_t CEditableImage::GetBpp(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    return f ? f->GetBpp() : 0;
}

uint32_t CEditableImage::GetLargestBpp(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    if (!f) return 0;
    uint32_t bpp = f->GetBpp();
    // Layer pictures can be deeper than the frame itself, so each one is checked: an 8-bit frame
    // with a 32-bit layer reports 32.
    for (int32_t i = 0; i < f->GetLayerCount(); ++i) bpp = std::max<uint32_t>(bpp, f->GetLayer(i)->picture.GetBpp());
    return bpp;
}

uint32_t CEditableImage::GetPaletteSize(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    return f ? f->GetPaletteSize() : 0;
}

const RgbQuad* CEditableImage::GetPalette(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    return f ? f->GetPalette() : nullptr;
}

bool CEditableImage::IsGrayScale(int32_t index) const
{
    const CFrameImage* f = GetFrame(index);
    return f && f->IsGrayScale();
}

void CEditableImage::Append(const Raster& image)
{
    auto frame = std::make_shared<CFrameImage>();
    const RasterRect r = image.GetFrameRect();
    frame->Place(image, r.left, r.top);
    frames_.push_back(std::move(frame));
}

bool CEditableImage::Insert(int32_t position, const CFrameImage& frame)
{
    // A position equal to the count is allowed and appends.
    if (position < 0 || position > GetFrameCount()) return false;
    frames_.insert(frames_.begin() + position, std::make_shared<CFrameImage>(frame));
    return true;
}

bool CEditableImage::Replace(int32_t index, const Raster& image)
{
    if (!IsValidIndex(index) || !image.IsValid()) return false;
    // A new frame keeps the old one's placement and layers; the old pixels are
    // not copied first only to be overwritten.
    const CFrameImage& old = *frames_[size_t(index)];
    auto f = std::make_shared<CFrameImage>();
    // Only the Raster part is assigned from image; placement and layers come from the old frame,
    // which its slot still holds until the swap below.
    static_cast<Raster&>(*f) = image;
    f->SetPlacement(old.GetPlacement());
    f->CopyLayers(old);
    f->UpdatePlacement();
    frames_[size_t(index)] = std::move(f);
    return true;
}

bool CEditableImage::ReplaceOrAppend(int32_t index, const Raster& image)
{
    if (index < 0) return false;
    // An index at or past the end appends instead of failing, so index 5 on three frames adds a
    // fourth.
    if (index >= GetFrameCount()) {
        Append(image);
        return true;
    }
    const RasterRect r = image.GetFrameRect();
    auto f = std::make_shared<CFrameImage>();
    f->Place(image, r.left, r.top);
    // Unlike Replace, the new frame takes the raster's own placement and only the old frame's
    // layers.
    f->CopyLayers(*frames_[size_t(index)]);
    frames_[size_t(index)] = std::move(f);
    return true;
}

bool CEditableImage::RemoveRange(int32_t first, int32_t end)
{
    if (!IsValidIndex(first) || end <= first) return false;
    // An end past the last frame is clamped, so RemoveRange(2, 100) on five frames removes frames
    // 2 to 4.
    end = std::min(end, GetFrameCount());
    frames_.erase(frames_.begin() + first, frames_.begin() + end);
    return true;
}

bool CEditableImage::Exchange(int32_t a, int32_t b)
{
    if (!IsValidIndex(a) || !IsValidIndex(b)) return false;
    std::swap(frames_[size_t(a)], frames_[size_t(b)]);
    return true;
}

bool CEditableImage::Crop(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    CFrameImage* f = MutableFrame(index);
    // The frame is copied first if it is shared, and placement is recomputed only after a
    // successful crop.
    if (!f || !vex::Crop(*f, left, top, right, bottom)) return false;
    f->UpdatePlacement();
    return true;
}

bool CEditableImage::Enlarge(int32_t index, const RasterRect& rect)
{
    CFrameImage* f = MutableFrame(index);
    if (!f || !f->IsValid()) return false;
    // Widened to 64 bits so the subtraction cannot overflow before the range check.
    const int64_t nw = int64_t{rect.right} - rect.left, nh = int64_t{rect.bottom} - rect.top;
    if (!SideInRange(nw) || !SideInRange(nh)) return false;
    Raster work;
    work.CopyInfo(*f);
    if (!work.Create(uint32_t(nw), uint32_t(nh), f->GetBpp(), f->GetType())) return false;
    if (f->GetNumColors()) work.SetPalette(f->GetPalette(), f->GetNumColors());
    const bool alpha = f->AlphaIsValid();
    if (alpha && !work.AlphaCreate()) return false;
    // The new area is filled with the transparent colour when the frame has one, white otherwise,
    // and is made fully opaque.
    const RgbQuad fill = f->GetTransIndex() != -1 ? f->GetTransColor() : MakeRgb(255, 255, 255);
    for (int64_t y = 0; y < nh; ++y)
        for (int64_t x = 0; x < nw; ++x) work.SetPixelColor(x, y, fill);
    if (alpha) work.AlphaSet(uint8_t{255});
    // Rows are stored bottom-up: the old pixels keep their top-left corner.
    const int64_t w = f->GetWidth(), h = f->GetHeight();
    // With rows stored bottom-up, shift puts the old top row on the new top row: a 10-row frame
    // enlarged to 16 rows has shift 6, so old row 9 lands on row 15. A smaller height makes shift
    // negative and drops the bottom rows.
    const int64_t shift = nh - h;
    for (int64_t y = 0; y < h; ++y) {
        const int64_t ny = y + shift;
        if (ny < 0 || ny >= nh) continue;
        // Columns beyond the new width are cut; transparent pixels are skipped so the fill shows
        // there.
        for (int64_t x = 0; x < std::min(w, nw); ++x) {
            if (f->IsTransparent(x, y)) continue;
            work.SetPixelColor(x, ny, f->GetPixelColor(x, y));
            if (alpha) work.AlphaSet(x, ny, f->AlphaGet(x, y));
        }
    }
    f->Transfer(work);
    f->UpdatePlacement(0, 0);
    return true;
}

bool CEditableImage::GrayScale(int32_t index)
{
    CFrameImage* f = MutableFrame(index);
    return f && vex::GrayScale(*f);
}

bool CEditableImage::Negative(int32_t index)
{
    CFrameImage* f = MutableFrame(index);
    return f && vex::Negative(*f);
}

bool CEditableImage::Light(int32_t index, int32_t brightness, int32_t contrast)
{
    CFrameImage* f = MutableFrame(index);
    return f && vex::Light(*f, brightness, contrast);
}

bool CEditableImage::PseudoColors(int32_t index, float correction)
{
    CFrameImage* f = MutableFrame(index);
    if (!f || !f->IsValid()) return false;
    vex::PseudoColors(*f, correction);
    return true;
}

void CEditableImage::SetSelectionRect(int32_t a, int32_t b, int32_t c, int32_t d, bool transposed)
{
    RasterRect r = transposed ? RasterRect{b, a, d, c} : RasterRect{a, b, c, d};
    // Swapping keeps left no greater than right and top no greater than bottom, whatever order the
    // corners came in.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    selection_ = r;
}

RasterRect CEditableImage::GetSelectionRect(bool transposed) const
{
    if (transposed) return selection_;
    return RasterRect{selection_.top, selection_.left, selection_.bottom, selection_.right};
}

bool CEditableImage::HasSelectionRect() const
{
    return !(selection_ == RasterRect{-1, -1, -1, -1});
}

void CEditableImage::GetCanvasSize(int32_t& width, int32_t& height) const
{
    int32_t maxRight = 0, maxBottom = 0;
    for (const auto& f : frames_) {
        int32_t r = 0, b = 0;
        f->GetExtent(r, b);
        maxRight = std::max(maxRight, r);
        maxBottom = std::max(maxBottom, b);
    }
    // The stored selection's bottom and right fields also bound the width and height. With no
    // selection they are -1 and never raise them, so no frames and no selection give 0 by 0.
    width = std::max(maxRight, selection_.bottom);
    height = std::max(maxBottom, selection_.right);
}

void CEditableImage::SetFloatingSelection(const Raster* image)
{
    // The raster is copied, so the caller keeps ownership of image; a null pointer clears the
    // floating selection.
    floating_ = image ? std::make_shared<Raster>(*image) : nullptr;
}

} // namespace vex
