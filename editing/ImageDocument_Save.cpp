// Saving an image document: the checks each format makes of the frames, the
// refusals shown for them, and the writing itself.

#include "editing/ImageDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "image/FormatTable.h"
#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "processing/Geometry.h"

namespace vex {
namespace {

const QString kCannotSaveCaption = QStringLiteral("The image cannot be saved");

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
bool WritesListsOnly(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->writes == FrameWrites::ListsOnly;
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

QString SaveRefusalText(int code, uint32_t type, const Raster* frame)
{
    const FormatLimits& holds = LimitsOf(type);
    const QString name = QString::fromStdString(TypeExtension(type, 0)).toUpper();
    if (!frame || name.isEmpty()) return SaveRefusalText(code);
    const uint32_t w = frame->GetWidth(), h = frame->GetHeight(), bpp = frame->GetBpp();
    switch (code) {
    case kSaveTooLarge: {
        const uint32_t side = holds.maxSide != 0 && (w > holds.maxSide || h > holds.maxSide) ? holds.maxSide
                                                                                              : holds.storedSideMax;
        return QStringLiteral("%1 holds at most %2 \u00d7 %2 pixels; this image is %3 \u00d7 %4.")
            .arg(name)
            .arg(side)
            .arg(w)
            .arg(h);
    }
    case kSaveBadDepth:
        if (holds.minBpp == holds.maxBpp)
            return QStringLiteral("%1 holds %2-bit pictures only; this image has %3 bits per pixel.")
                .arg(name)
                .arg(holds.minBpp)
                .arg(bpp);
        if (bpp < holds.minBpp)
            return QStringLiteral("%1 holds pictures of at least %2 bits per pixel; this image has %3.")
                .arg(name)
                .arg(holds.minBpp)
                .arg(bpp);
        return QStringLiteral("%1 holds pictures of at most %2 bits per pixel; this image has %3.")
            .arg(name)
            .arg(holds.maxBpp)
            .arg(bpp);
    case kSaveDepthTooLarge:
        return QStringLiteral("%1 holds at most %2 bits per pixel in each frame of an animation; this frame has %3.")
            .arg(name)
            .arg(holds.listMaxBpp)
            .arg(bpp);
    default: return SaveRefusalText(code);
    }
}

void ImageDocument::ShowSaveRefusal(int code, int32_t frame, const QString& path, uint32_t type, int32_t checked)
{
    QString text = SaveRefusalText(code, type, std::as_const(image_).GetFrame(checked));
    if (frame >= 0) text = QStringLiteral("%1\n\n\tInvalid frame number %2.").arg(text).arg(frame + 1, 2, 10, QLatin1Char('0'));
    if (!path.isEmpty()) text = QStringLiteral("%1 was not saved.\n%2").arg(QDir::toNativeSeparators(path), text);
    Notify(Notice::Refusal, text, kCannotSaveCaption);
}

void ImageDocument::ShowWriteError(const QString& path, const std::string& reason)
{
    const QString why = reason.empty() ? QStringLiteral("nothing to write") : QString::fromStdString(reason);
    Notify(Notice::WriteError, QStringLiteral("%1 was not saved:\n%2.").arg(QDir::toNativeSeparators(path), why),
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
    return ValidateFrame(QString(), type, frame, showMessages);
}

int ImageDocument::ValidateFrame(const QString& path, uint32_t type, int32_t frame, bool showMessages)
{
    const int code = CheckFrame(type, frame);
    if (code != kSaved && showMessages) ShowSaveRefusal(code, -1, path, type, frame);
    return code;
}

int ImageDocument::ValidateAllFrames(const QString& path, uint32_t type, bool showMessages)
{
    if (!TakesFrameLists(type)) {
        if (showMessages) ShowSaveRefusal(kSaveNoMultiPage, -1, path, type, -1);
        return kSaveNoMultiPage;
    }
    for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
        // Frames deeper than a GIF animation holds are reduced by its writer
        // (each to 256 colours of its own), as the command-line tool does.
        const int code = CheckFrame(type, i);
        if (code == kSaved) continue;
        // One message for the failing frame, naming it.
        if (showMessages) ShowSaveRefusal(code, i, path, type, i);
        return code;
    }
    return kSaved;
}

int ImageDocument::SaveImageAs(const QString& path, uint32_t type, int32_t currentFrame, bool showMessages,
                               bool allFramesWithoutAsking)
{
    // Nothing to write is a failed save, not a saved one.
    if (!HasFrames()) {
        if (showMessages) ShowWriteError(path, "the image has no frames");
        return kSaveWriteFailed;
    }
    // A type that holds every frame takes them all; into one that holds a
    // single frame the user picks, or stops.
    bool allFrames = false;
    if (FrameCount() >= 2) {
        allFrames = allFramesWithoutAsking || TakesFrameLists(type);
        if (!allFrames) {
            // The type cannot hold them all: the choice is the shown frame
            // alone, or nothing.
            const QString name = QString::fromStdString(TypeExtension(type, 0)).toUpper();
            const Answer answer =
                Notify(Notice::AllFramesQuestion,
                       QStringLiteral("%1 holds one frame; this image has %2.\nSave frame %3 alone? The other frames "
                                      "stay in the editor only.")
                           .arg(name.isEmpty() ? QStringLiteral("This file type") : name)
                           .arg(FrameCount())
                           .arg(currentFrame + 1),
                       QStringLiteral("Multi-Frame Image"));
            if (answer == Answer::Cancel) return kSaveCancelled;
        }
    }
    std::vector<std::unique_ptr<CFrameImage>> rendered;
    if (!allFrames) {
        if (const int code = ValidateFrame(path, type, currentFrame, showMessages); code != kSaved) return code;
        rendered.push_back(RenderFrame(currentFrame));
        CFrameImage* frame = rendered.back().get();
        // A bitmap saved as JPEG keeps its colours at the best quality; a
        // rule of this pair of formats alone (a PNG saved as JPEG keeps the
        // codec's quality), so no row holds it.
        if (frame && frame->IsValid() && fileType_ == TypeBmp && type == TypeJpg) {
            if (!frame->IsGrayScale() && frame->GetBpp() < 24) frame->IncreaseBpp(24);
            frame->SetJpegQuality(99);
        }
    } else {
        if (const int code = ValidateAllFrames(path, type, showMessages); code != kSaved) return code;
        int32_t cw = 0, ch = 0;
        GetCanvasSize(cw, ch);
        for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
            rendered.push_back(RenderFrame(i));
            CFrameImage* frame = rendered.back().get();
            // Frames that share one screen (GIF's) are each centred on the
            // canvas over the colour of their own top-left pixel.
            if (LimitsOf(type).oneScreen && frame && frame->IsValid()) {
                const int64_t top = frame->GetHeight() - 1;
                ExpandCanvas(*frame, cw, ch, frame->GetPixelColor(0, top),
                             frame->AlphaIsValid() ? frame->AlphaGet(0, top) : 255,
                             frame->GetNumColors() ? frame->GetPixelIndex(0, top) : 0);
            }
        }
    }
    // Frames of formats without delays of their own (pasted pictures, new
    // frames) play in the editor's 1/60 s: the file gets that time in its unit.
    for (const auto& frame : rendered) {
        if (!frame || DelayUnitOf(frame->GetType()) != DelayUnit::None || frame->GetFrameDelay() == 0) continue;
        frame->SetFrameDelay(ConvertDelay(frame->GetFrameDelay(), TimingUnitOf(frame->GetType()), DelayUnitOf(type)));
    }
    std::vector<Raster*> frames;
    for (const auto& frame : rendered) {
        // Nothing to write is a failed save, not a saved one.
        if (!frame || !frame->IsValid()) {
            if (showMessages) ShowWriteError(path, "a frame has no pixels");
            return kSaveWriteFailed;
        }
        frames.push_back(frame.get());
    }
    std::string error;
    SafeWriteResult outcome = SafeWriteResult::WriterFailed;
    if (!WriteFrames(QFile::encodeName(path).toStdString(), type, frames, WriteOptions{}, error, &outcome)) {
        if (showMessages) ShowWriteError(path, error);
        return allFrames && outcome == SafeWriteResult::CannotOpen ? kSaveCannotCreate : kSaveWriteFailed;
    }
    SetPathName(path, true);
    fileType_ = type;
    if (!allFrames && FrameCount() >= 2) {
        // The file holds one frame of several: the image stays modified, so
        // closing it or opening another asks first.
        framesOffDisk_ = true;
        SetModified(true);
        emit Saved(path);
        if (showMessages) {
            const uint32_t others = FrameCount() - 1;
            Notify(Notice::FramesNotOnDisk,
                   QStringLiteral("%1 holds frame %2 alone.\nThe other %3 frame%4 of this image %5 not on disk.")
                       .arg(QFileInfo(path).fileName())
                       .arg(currentFrame + 1)
                       .arg(others)
                       .arg(others == 1 ? QString() : QStringLiteral("s"))
                       .arg(others == 1 ? QStringLiteral("is") : QStringLiteral("are")),
                   QStringLiteral("Frames not saved"));
        }
        return kSaved;
    }
    framesOffDisk_ = false;
    SetModified(false);
    MarkSavePoint(history_.GetPosition(), &image_);
    emit Saved(path);
    return kSaved;
}

bool ImageDocument::CanSaveInPlace() const
{
    // Pictures taken from a program, a read-only format (metafiles) and one
    // frame of a format written as frame lists only (animated cursors)
    // cannot be written back to their file: they go through Save As.
    return path_ && fileType_ != TypeUnknown && !WritesNothing(fileType_) &&
           !(WritesListsOnly(fileType_) && FrameCount() < 2);
}

} // namespace vex
