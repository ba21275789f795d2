// Loading an image into the editor and flattening a frame for saving.

#include <QFile>
#include <QFileInfo>

#include "editor/IconView.h"
#include "editor/LayerArrow.h"
#include "editor/RulerTarget.h"
#include "image/FrameReader.h"
#include "image/codecs/XcursorFile.h"
#include "processing/Resize.h"

namespace vex {

void CIconView::ResetForLoad()
{
    modified_ = false;
    path_.reset();
    displayPath_.reset();
    image_.Reset();
    history_.Reset();
    MarkSavePoint(0, nullptr);
    image_.SetFloatingSelection(nullptr);
    image_.SetSelectionRect(-1, -1, -1, -1, true);
    currentTemplate_ = -1;
    hatched_ = false;
    histogramMax_ = 0;
    currentFrame_ = 0;
    fileType_ = 0;
    handleInDrag_ = 0;
    framedRect_ = QRect();
}

namespace {

// A name without an image type's extension is read as a program or library.
bool IsProgramType(uint32_t type) { return type == TypeUnknown || type > kLastImageType; }

// X11 cursors have no extension: their first bytes name them.
bool StartsAsXcursor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return LooksLikeXcursor(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
}

} // namespace

uint32_t ReadEditorFrames(const QString& path, int frameIndex, FrameList& frames)
{
    const std::string file = path.toStdString();
    uint32_t type = TypeFromName(QFileInfo(path).fileName().toStdString());
    if (type == TypeUnknown && StartsAsXcursor(path)) type = TypeXcur;
    // In a program or library the index names an icon group, shown with all
    // of its images.
    if (IsProgramType(type)) ReadProgramFrames(file, frameIndex, frames);
    else ReadFrames(file, type, frames);
    return type;
}

void CIconView::BeginLoad()
{
    CancelDrag();
    StopWorkers();
    timer_.stop();
    ResetForLoad();
}

bool CIconView::SetImage(const QString& path, const Raster* extraFrame, int frameIndex)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    FrameList frames;
    currentFrame_ = frameIndex;
    if (!path.isEmpty()) {
        const uint32_t type = ReadEditorFrames(path, frameIndex, frames);
        if (IsProgramType(type)) currentFrame_ = 0;
        SetPathName(path, true);
        fileType_ = type;
    }
    std::string error;
    if (extraFrame && extraFrame->IsValid() && AppendFrame(frames, Raster(*extraFrame), error))
        fileType_ = extraFrame->GetType();
    return ShowLoadedFrames(frames);
}

bool CIconView::SetUntitledImage(std::vector<Raster> pictures)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    FrameList frames;
    std::string error;
    for (Raster& picture : pictures)
        if (!AppendFrame(frames, std::move(picture), error)) break;
    if (!frames.frames.empty()) fileType_ = frames.frames.front().GetType();
    return ShowLoadedFrames(frames);
}

bool CIconView::ShowLoadedFrames(FrameList& frames)
{
    for (Raster& frame : frames.frames) {
        image_.Append(frame);
        frame.Destroy();
    }
    if (HasFrames()) {
        hatched_ = true;
        ChooseInitialZoom();
        RebuildEraserCursor();
        ShowRulers(true);
        UpdateScrollSizes();
        if (IsAnimated()) PlayAnimation();
        emit FramesChanged();
        MarkSavePoint(0, &image_);
        RefreshFrameInfo(true, true);
    } else {
        // The bar drops the curves of the image that was shown.
        RefreshFrameInfo(false, true);
        ShowRulers(false);
        emit FramesChanged();
        UpdateScrollSizes();
    }
    UpdateTitle();
    viewport()->update();
    return HasFrames();
}

std::unique_ptr<CFrameImage> CIconView::RenderFrame(int32_t index) const
{
    const CFrameImage* frame = image_.GetFrame(index);
    if (!frame || !frame->IsValid()) return nullptr;
    auto out = std::make_unique<CFrameImage>();
    if (frame->GetLayerCount() == 0) {
        const RasterRect p = frame->GetPlacement();
        out->Place(*frame, p.left, p.top);
        return out;
    }
    int32_t cw = 0, ch = 0;
    GetCanvasSize(cw, ch);
    CFrameImage flat;
    if (!flat.Create(uint32_t(std::max(cw, 1)), uint32_t(std::max(ch, 1)), 24, frame->GetType())) return nullptr;
    if (frame->GetWidth() < uint32_t(cw) || frame->GetHeight() < uint32_t(ch)) {
        // Layers beyond the frame sit on its key colour, or on white.
        const RgbQuad fill = frame->GetTransIndex() != -1 ? frame->GetTransColor() : MakeRgb(255, 255, 255);
        for (int64_t y = 0; y < ch; ++y)
            for (int64_t x = 0; x < cw; ++x) flat.SetPixelColor(x, y, fill);
    }
    auto paste = [&flat, ch](const Raster& src, int64_t left, int64_t top) {
        const int64_t sh = src.GetHeight();
        for (int64_t y = 0; y < sh; ++y) {
            for (int64_t x = 0; x < int64_t{src.GetWidth()}; ++x) {
                if (src.IsTransparent(x, y)) continue;
                const int64_t tx = left + x, ty = ch - 1 - (top + (sh - 1 - y));
                if (flat.IsInside(tx, ty)) flat.SetPixelColor(tx, ty, src.GetPixelColor(x, y));
            }
        }
    };
    paste(*frame, 0, 0);
    for (int32_t i = 0; i < frame->GetLayerCount(); ++i) {
        const CTemplateLayer* layer = frame->GetLayer(i);
        const RasterRect r = layer->picture.GetPlacement();
        Raster sized(layer->picture);
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) continue;
        if ((uint32_t(w) != sized.GetWidth() || uint32_t(h) != sized.GetHeight()) && !Resize(sized, w, h)) continue;
        paste(sized, r.left, r.top);
    }
    flat.UpdatePlacement(0, 0);
    for (int32_t i = 0; i < frame->GetLayerCount(); ++i) {
        const CTemplateLayer* layer = frame->GetLayer(i);
        DrawLayerArrow(flat, layer->picture.GetPlacement(), DrawPoint{layer->description.x, layer->description.y},
                       ArrowOf(layer->description));
    }
    if (flat.GetBpp() > frame->GetBpp()) flat.DecreaseBpp(frame->GetBpp(), false);
    out->Place(flat, 0, 0);
    return out;
}

} // namespace vex
