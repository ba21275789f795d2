/*
 * A frame is a Raster plus a placement rectangle on the canvas and a vector of template layers.
 * Copies and moves carry all three. Each layer holds its own CFrameImage picture, so copying a
 * frame copies its layers' pictures as well. Layer accessors check the index and return null, an
 * empty rectangle or (-1, -1) when it is out of range.
 */
#include "editing/FrameImage.h"

#include <algorithm>
#include <utility>


namespace vex {

CFrameImage::CFrameImage() = default;
CFrameImage::CFrameImage(const CFrameImage& src) : Raster(src), placement_(src.placement_), layers_(src.layers_) {}
CFrameImage& CFrameImage::operator=(const CFrameImage& src)
{
    if (this == &src) return *this;
    Raster::operator=(src);
    placement_ = src.placement_;
    layers_ = src.layers_;
    return *this;
}
// placement_ belongs to this class, not to Raster, so src still holds it after its base has been
// moved.
CFrameImage::CFrameImage(CFrameImage&& src) noexcept
    : Raster(std::move(src)), placement_(src.placement_), layers_(std::move(src.layers_))
{
}
CFrameImage& CFrameImage::operator=(CFrameImage&& src) noexcept
{
    Raster::operator=(std::move(src));
    placement_ = src.placement_;
    layers_ = std::move(src.layers_);
    return *this;
}
CFrameImage::~CFrameImage() = default;

int32_t CFrameImage::GetLayerCount() const
{
    return static_cast<int32_t>(layers_.size());
}

void CFrameImage::CopyLayers(const CFrameImage& src)
{
    if (this != &src) layers_ = src.layers_;
}

// Replaces only the raster and the placement; the layers are left untouched.
void CFrameImage::Place(const Raster& image, int32_t left, int32_t top)
{
    Raster::operator=(image);
    UpdatePlacement(left, top);
}

void CFrameImage::UpdatePlacement(int32_t left, int32_t top)
{
    // Example: left 10, top 5 on a 40×30 raster gives (10, 5, 50, 35).
    placement_ = RasterRect{left, top, left + int32_t(GetWidth()), top + int32_t(GetHeight())};
}

CTemplateLayer* CFrameImage::GetLayer(int32_t index)
{
    // The returned pointer points into layers_, so AddLayer or RemoveLayer can invalidate it.
    return index >= 0 && index < GetLayerCount() ? &layers_[size_t(index)] : nullptr;
}

const CTemplateLayer* CFrameImage::GetLayer(int32_t index) const
{
    return index >= 0 && index < GetLayerCount() ? &layers_[size_t(index)] : nullptr;
}

RasterRect CFrameImage::GetLayerRect(int32_t index) const
{
    const CTemplateLayer* layer = GetLayer(index);
    return layer ? layer->picture.GetPlacement() : RasterRect{};
}

void CFrameImage::SetLayerRect(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (CTemplateLayer* layer = GetLayer(index)) layer->picture.SetPlacement(RasterRect{left, top, right, bottom});
}

void CFrameImage::AddLayer(const Raster& image)
{
    CTemplateLayer layer;
    // The layer's picture is placed at the left and top of the image's own frame rectangle.
    const RasterRect r = image.GetFrameRect();
    layer.picture.Place(image, r.left, r.top);
    layers_.push_back(std::move(layer));
}

void CFrameImage::RemoveLayer(int32_t index)
{
    if (index >= 0 && index < GetLayerCount()) layers_.erase(layers_.begin() + index);
}

bool CFrameImage::GetLayerDescription(int32_t index, TemplateInfo& description, int32_t& x, int32_t& y) const
{
    const CTemplateLayer* layer = GetLayer(index);
    if (!layer) {
        // On failure the description is left as it was.
        x = y = -1;
        return false;
    }
    description = layer->description;
    x = description.x;
    y = description.y;
    return true;
}

void CFrameImage::SetLayerDescription(int32_t index, const TemplateInfo& description, int32_t x, int32_t y)
{
    CTemplateLayer* layer = GetLayer(index);
    if (!layer) return;
    layer->description = description;
    // The given x and y override the coordinates copied from the description.
    layer->description.x = x;
    layer->description.y = y;
}

void CFrameImage::SetLayerText(int32_t index, const std::string& text, float angle, uint32_t textColor,
                               int32_t transparentBackground, const FontRecord* font)
{
    CTemplateLayer* layer = GetLayer(index);
    if (!layer) return;
    // A null font resets the record to a default-constructed FontRecord.
    layer->description.font = font ? *font : FontRecord{};
    layer->description.textAngle = angle;
    layer->description.textColor = textColor;
    layer->description.transparentTextBackground = transparentBackground;
    // Assigning the text makes the optional hold a value, even for an empty string.
    layer->text = text;
}

void CFrameImage::GetExtent(int32_t& right, int32_t& bottom) const
{
    right = placement_.right;
    bottom = placement_.bottom;
    // Starts from the frame's own placement and widens it to cover every layer's picture.
    for (const CTemplateLayer& layer : layers_) {
        right = std::max(right, layer.picture.placement_.right);
        bottom = std::max(bottom, layer.picture.placement_.bottom);
    }
}

bool CFrameImage::ChangeDepth(uint32_t bpp)
{
    if (!IsValid()) return false;
    // Asking for the current depth succeeds without any change; a higher depth goes through
    // IncreaseBpp.
    if (bpp == GetBpp()) return true;
    if (bpp > GetBpp()) return IncreaseBpp(bpp);
    if (!DecreaseBpp(bpp, false)) return false;
    // The palette-alpha switch only stays on when some entry carries a fourth byte.
    if (!AlphaPaletteIsValid()) AlphaPaletteEnable(false);
    return true;
}

} // namespace vex
