// The document of one image: its state, loading, saving and the changes its
// views follow.

#include "editing/ImageDocument.h"

#include <algorithm>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include "editing/TemplateRender.h"
#include "image/ByteStream.h"
#include "image/FileContent.h"
#include "image/FormatTable.h"
#include "image/FrameReader.h"
#include "image/FrameWriter.h"
#include "image/ImageType.h"
#include "image/codecs/RasterICO.h"
#include "processing/Geometry.h"
#include "processing/Resize.h"

namespace vex {
namespace {

// The caption of an image that was never saved.
const QString kAppCaption = QStringLiteral("Vexmira - https://vexmira.example.org/");
const QString kCannotSaveCaption = QStringLiteral("The Image cannot be saved.");

// The row of a type; an unknown type has no limits of its own.
const FormatLimits& LimitsOf(uint32_t type)
{
    static constexpr FormatLimits kNone{};
    const FormatRow* row = FindFormat(type);
    return row ? row->holds : kNone;
}
// The editor saves frame lists in the formats its save dialog names.
bool TakesFrameLists(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return WritesFrameLists(type) && row->filterPlace != 0;
}
// Types whose writers take only grey or true-colour pictures.
bool NeedsGreyOrRgb(uint32_t type) { return LimitsOf(type).palette == PaletteRule::GreyOnly; }
bool WritesNothing(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->writes == FrameWrites::Nothing;
}
// Each frame of a list is at most this deep (GIF animations: 8 bits).
bool ListDepthTooLarge(uint32_t type, const CFrameImage* frame)
{
    return frame && frame->GetBpp() > LimitsOf(type).listMaxBpp;
}

// Whether the icon or cursor directory at the start of the file reads, and
// which of the two it is. A Targa picture can start like one.
bool ReadsAsIconDirectory(const std::string& path, uint32_t& type)
{
    FileStream stream(path.c_str(), "rb");
    uint16_t dirType = 0;
    std::vector<IconDirEntry> entries;
    if (!stream.IsOpen() || !RasterICO::ReadDirectory(&stream, dirType, entries) || entries.empty()) return false;
    type = dirType == kIconDirCursor ? TypeCur : TypeIco;
    return true;
}

// The type a file is read as: its content first, then its name.
uint32_t EditorTypeOf(const std::string& path, uint32_t byName)
{
    uint8_t head[kFileContentHead] = {};
    size_t n = 0;
    {
        FileStream stream(path.c_str(), "rb");
        if (stream.IsOpen()) n = stream.Read(head, 1, sizeof head);
    }
    uint32_t directoryType = TypeUnknown;
    switch (SniffFileContent(head, n)) {
    case FileContent::Program: return TypeUnknown;
    case FileContent::AnimatedCursor: return TypeAni;
    case FileContent::Xcursor: return TypeXcur;
    case FileContent::IconDirectory:
        // A name of the icon family keeps its own type; any other name takes
        // the directory's when it reads.
        if (byName == TypeIco || byName == TypeCur) return byName;
        return ReadsAsIconDirectory(path, directoryType) ? directoryType : byName;
    default: return byName;
    }
}

} // namespace

QString SaveRefusalText(int code)
{
    switch (code) {
    case kSaveTooLarge:
        return QStringLiteral("The dimensions of this image are too large.\nSee the help manual for saving in this format.");
    case kSaveBadDepth:
        return QStringLiteral(
            "The bit depth for this image is invalid.\nSee the help manual for saving in this format and this bpp.");
    case kSaveNeedsGreyOrRgb:
        return QStringLiteral("The image must be gray scale or in RGB format.\nSee the help manual for saving in this format.");
    case kSaveNeedsRgb:
        return QStringLiteral("The image must be in RGB format.\nSee the help manual for saving in this format.");
    case kSaveUnsupported:
        return QStringLiteral("This format is not supported.\nPlease check the web site for the latest version.");
    case kSaveNoMultiPage:
        return QStringLiteral("The format you selected does not support multi-page.\nNo image was saved.");
    case kSaveDepthTooLarge:
        return QStringLiteral("The bit depth you selected for this image is too large.\nCheck the help manual for this "
                              "format and setting the maximum bit depth.");
    default:
        return QStringLiteral("There was an error, [%1], saving this file.\nSee the help manual for saving in this format.")
            .arg(code);
    }
}

QString NormalisePathForTitle(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (i > 0 && c == QLatin1Char('\\') && path[i - 1] == QLatin1Char('\\')) continue;
        const bool capital = i == 0 || path[i - 1] == QLatin1Char('\\') || path[i - 1] == QLatin1Char(' ');
        out.append(capital ? c.toUpper() : c);
    }
    return out;
}

// A name without an image type's extension is read as a program or library.
bool IsProgramType(uint32_t type) { return type == TypeUnknown || type > kLastImageType; }

uint32_t ReadEditorFrames(const QString& path, int frameIndex, FrameList& frames)
{
    const std::string file = path.toStdString();
    const uint32_t byName = TypeFromName(QFileInfo(path).fileName().toStdString());
    const uint32_t type = EditorTypeOf(file, byName);
    // In a program or library the index names an icon group, shown with all
    // of its images.
    if (IsProgramType(type)) {
        ReadProgramFrames(file, frameIndex, frames);
        return type;
    }
    if (ReadFrames(file, type, frames) || type == byName) return type;
    // A directory whose images do not read is taken by its name again, as
    // before its content was looked at.
    frames = FrameList{};
    if (IsProgramType(byName)) ReadProgramFrames(file, frameIndex, frames);
    else ReadFrames(file, byName, frames);
    return byName;
}

ImageDocument::ImageDocument()
{
    MarkSavePoint(0, nullptr);
    UpdateTitle();
}

ImageDocument::~ImageDocument() = default;

void ImageDocument::OnNewDocument(int number)
{
    modified_ = false;
    path_.reset();
    displayPath_.reset();
    title_ = QStringLiteral("Vexmi%1").arg(number);
}

void ImageDocument::GetCanvasSize(int32_t& width, int32_t& height) const
{
    int32_t right = 0, bottom = 0;
    for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
        int32_t r = 0, b = 0;
        image_.GetFrame(i)->GetExtent(r, b);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    // The selection rectangle is kept in x/y order: its right edge widens
    // the canvas and its bottom edge heightens it.
    if (image_.HasSelectionRect()) {
        const RasterRect sel = image_.GetSelectionRect(true);
        right = std::max(right, sel.right);
        bottom = std::max(bottom, sel.bottom);
    }
    width = right;
    height = bottom;
}

std::unique_ptr<CFrameImage> ImageDocument::RenderFrame(int32_t index) const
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

void ImageDocument::MarkSavePoint(uint32_t position, const CEditableImage* image)
{
    if (position == 0 && history_.Count() == 0) history_.Reset();
    else history_.MarkSavePoint();
    savedImage_ = image ? *image : CEditableImage{};
}

void ImageDocument::SetHistoryLimit(uint32_t limit)
{
    history_.SetMaximum(limit);
    if (!history_.GetSavedPosition() && !modified_) SetModified(true);
}

void ImageDocument::SetPathName(const std::optional<QString>& path, bool refreshTitle)
{
    path_ = path;
    displayPath_.reset();
    if (path) displayPath_ = NormalisePathForTitle(*path);
    if (refreshTitle) UpdateTitle();
}

void ImageDocument::SetModified(bool modified)
{
    modified_ = modified;
    UpdateTitle();
}

void ImageDocument::UpdateTitle()
{
    QString title = displayPath_ ? *displayPath_ : kAppCaption;
    if (modified_) title += QStringLiteral(" *");
    if (title == title_) return;
    title_ = title;
    emit TitleChanged(title_);
}

void ImageDocument::Reset()
{
    modified_ = false;
    path_.reset();
    displayPath_.reset();
    image_.Reset();
    history_.Reset();
    MarkSavePoint(0, nullptr);
    image_.SetFloatingSelection(nullptr);
    image_.SetSelectionRect(-1, -1, -1, -1, true);
    fileType_ = 0;
}

int32_t ImageDocument::Load(const QString& path, const Raster* extraFrame, int frameIndex)
{
    FrameList frames;
    int32_t shown = frameIndex;
    if (!path.isEmpty()) {
        const uint32_t type = ReadEditorFrames(path, frameIndex, frames);
        if (IsProgramType(type)) shown = 0;
        SetPathName(path, true);
        fileType_ = type;
    }
    std::string error;
    if (extraFrame && extraFrame->IsValid() && AppendFrame(frames, Raster(*extraFrame), error))
        fileType_ = extraFrame->GetType();
    TakeFrames(frames);
    return shown;
}

void ImageDocument::LoadPictures(std::vector<Raster> pictures)
{
    FrameList frames;
    std::string error;
    for (Raster& picture : pictures)
        if (!AppendFrame(frames, std::move(picture), error)) break;
    if (!frames.frames.empty()) fileType_ = frames.frames.front().GetType();
    TakeFrames(frames);
}

void ImageDocument::TakeFrames(FrameList& frames)
{
    for (Raster& frame : frames.frames) {
        image_.Append(frame);
        frame.Destroy();
    }
    if (HasFrames()) MarkSavePoint(0, &image_);
    emit Changed(-1);
}

bool ImageDocument::Notify(Notice notice, const QString& text, const QString& caption)
{
    return notices_ && notices_(notice, text, caption);
}

void ImageDocument::ShowSaveRefusal(int code, int32_t frame)
{
    QString text = SaveRefusalText(code);
    if (frame >= 0) text = QStringLiteral("%1\n\n\tInvalid frame number %2.").arg(text).arg(frame + 1, 2, 10, QLatin1Char('0'));
    Notify(Notice::Refusal, text, kCannotSaveCaption);
}

void ImageDocument::ShowWriteError()
{
    Notify(Notice::WriteError,
           QStringLiteral("There was a problem saving the file.\nPlease ensure that you have proper access to the directory."),
           QStringLiteral("Error Writing file"));
}

int ImageDocument::CheckFrame(uint32_t type, int32_t index) const
{
    const CFrameImage* frame = image_.GetFrame(index);
    if (!frame) return kSaveWriteFailed;
    const uint32_t w = frame->GetWidth(), h = frame->GetHeight(), bpp = frame->GetBpp();
    const FormatLimits& holds = LimitsOf(type);
    if (WritesNothing(type)) return kSaveUnsupported;
    if (holds.palette == PaletteRule::MustCarry && frame->GetNumColors() == 0 && bpp <= 8) return kSaveNoPalette;
    // Icons and cursors hold up to 256 x 256 pixels (the largest entry is
    // stored as PNG), WBMP pictures stay below 256.
    if (holds.maxSide != 0 && (w > holds.maxSide || h > holds.maxSide)) return kSaveTooLarge;
    if (NeedsGreyOrRgb(type) && frame->GetNumColors() != 0 && !frame->IsGrayScale()) return kSaveNeedsGreyOrRgb;
    // PGX holds one grey channel; its writer takes paletted grey pictures only.
    if (bpp < holds.minBpp || bpp > holds.maxBpp) return kSaveBadDepth;
    // Targa and PCX store their sides in 16 bits.
    if (holds.storedSideMax != 0 && (w > holds.storedSideMax || h > holds.storedSideMax)) return kSaveTooLarge;
    return kSaved;
}

int ImageDocument::ValidateForFormat(uint32_t type, int32_t frame, bool showMessages)
{
    const int code = CheckFrame(type, frame);
    if (code != kSaved && showMessages) ShowSaveRefusal(code, -1);
    return code;
}

int ImageDocument::ValidateAllFrames(uint32_t type, bool showMessages)
{
    if (!TakesFrameLists(type)) {
        if (showMessages) ShowSaveRefusal(kSaveNoMultiPage, -1);
        return kSaveNoMultiPage;
    }
    for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
        const CFrameImage* frame = std::as_const(image_).GetFrame(i);
        int code = ListDepthTooLarge(type, frame) ? kSaveDepthTooLarge : CheckFrame(type, i);
        if (code == kSaved) continue;
        // One message for the failing frame, naming it.
        if (showMessages) ShowSaveRefusal(code, i);
        return code;
    }
    return kSaved;
}

int ImageDocument::SaveImageAs(const QString& path, uint32_t type, int32_t currentFrame, bool showMessages,
                               bool allFramesWithoutAsking)
{
    // Nothing to write is a failed save, not a saved one.
    if (!HasFrames()) {
        if (showMessages) ShowWriteError();
        return kSaveWriteFailed;
    }
    bool allFrames = false;
    if (FrameCount() >= 2) {
        allFrames = allFramesWithoutAsking ||
                    Notify(Notice::AllFramesQuestion,
                           QStringLiteral("There is more than one frame in this image.\nWould you like to save them all "
                                          "together?\n\nClick 'Yes' to save all the frames or 'No' to save the current "
                                          "frame alone.\n"),
                           QStringLiteral("Multi-Frame image."));
    }
    std::vector<std::unique_ptr<CFrameImage>> rendered;
    if (!allFrames) {
        if (const int code = ValidateForFormat(type, currentFrame, showMessages); code != kSaved) return code;
        rendered.push_back(RenderFrame(currentFrame));
        CFrameImage* frame = rendered.back().get();
        // A bitmap saved as JPEG keeps its colours at the best quality.
        if (frame && frame->IsValid() && fileType_ == TypeBmp && type == TypeJpg) {
            if (!frame->IsGrayScale() && frame->GetBpp() < 24) frame->IncreaseBpp(24);
            frame->SetJpegQuality(99);
        }
    } else {
        if (const int code = ValidateAllFrames(type, showMessages); code != kSaved) return code;
        int32_t cw = 0, ch = 0;
        GetCanvasSize(cw, ch);
        for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
            rendered.push_back(RenderFrame(i));
            CFrameImage* frame = rendered.back().get();
            // GIF frames share one screen: each is centred on the canvas over
            // the colour of its own top-left pixel.
            if (type == TypeGif && frame && frame->IsValid()) {
                const int64_t top = frame->GetHeight() - 1;
                ExpandCanvas(*frame, cw, ch, frame->GetPixelColor(0, top),
                             frame->AlphaIsValid() ? frame->AlphaGet(0, top) : 255,
                             frame->GetNumColors() ? frame->GetPixelIndex(0, top) : 0);
            }
        }
    }
    std::vector<Raster*> frames;
    for (const auto& frame : rendered) {
        // Nothing to write is a failed save, not a saved one.
        if (!frame || !frame->IsValid()) {
            if (showMessages) ShowWriteError();
            return kSaveWriteFailed;
        }
        frames.push_back(frame.get());
    }
    std::string error;
    SafeWriteResult outcome = SafeWriteResult::WriterFailed;
    if (!WriteFrames(QFile::encodeName(path).toStdString(), type, frames, WriteOptions{}, error, &outcome)) {
        if (showMessages) ShowWriteError();
        return allFrames && outcome == SafeWriteResult::CannotOpen ? kSaveCannotCreate : kSaveWriteFailed;
    }
    SetModified(false);
    SetPathName(path, true);
    fileType_ = type;
    MarkSavePoint(history_.GetPosition(), &image_);
    emit Saved(path);
    return kSaved;
}

bool ImageDocument::CanSaveInPlace() const
{
    // Pictures taken from a program, metafiles and one-frame animated cursors
    // cannot be written back to their file: they go through Save As.
    return path_ && fileType_ != TypeUnknown && fileType_ != TypeWmf && !(fileType_ == TypeAni && FrameCount() < 2);
}

void ImageDocument::ReportFramesEdited(int32_t frame)
{
    emit FramesEdited(frame);
    emit Changed(frame);
}

void ImageDocument::ReportHistoryMoved()
{
    modified_ = history_.IsModified();
    UpdateTitle();
    emit HistoryMoved();
    emit Changed(-1);
}

} // namespace vex
