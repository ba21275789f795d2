// Pasted and dropped pictures through the Paste dialog, and the five ways of
// using them: as templates on the current frame, as a new untitled image, as
// new frames, written to a file in the browser's folder and opened, or
// floating over the current frame.

#include <QDir>
#include <QFileInfo>

#include "editor/IconView.h"
#include "editor/tools/ToolTable.h"
#include "image/AllocationFailures.h"
#include "image/ImageType.h"
#include "image/Limits.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// Pasted templates and the floating picture start this far from the
// top-left corner, each template one step further.
constexpr int32_t kPasteStep = 30;

} // namespace

int CIconView::PasteFrames(PasteSource source)
{
    if (source.frames.empty()) return 0;
    uint32_t allowed = PasteBit(kPasteToNewImage);
    if (HasFrames()) {
        allowed |= PasteBit(kPasteAsTemplate) | PasteBit(kPasteToNewFrames) | PasteBit(kPasteOverCurrent);
        // Writing the file needs the folder the browser shows.
        if (source.path && pasteFolder_ && !pasteFolder_().isEmpty()) allowed |= PasteBit(kPasteAndOpenFile);
    }
    CPasteDialog dialog(std::move(source.frames), allowed, this);
    const bool accepted = pasteChooser_ ? pasteChooser_(dialog) : dialog.exec() == QDialog::Accepted;
    const int option = dialog.Option();
    if (!accepted || option < 0) return 0;
    // The picture that floats: the previewed one, which is the only one left
    // when "Image number " was chosen.
    const size_t shown = dialog.AllImages() ? size_t(std::max(dialog.FrameIndex(), 0)) : 0;
    std::vector<Raster> pictures = dialog.TakeFrames();
    if (pictures.empty()) return 0;

    bool pasted = false;
    switch (option) {
    case kPasteAsTemplate:
        pasted = executor_.Guard("Paste", [&] { return PasteAsTemplates(pictures); });
        break;
    case kPasteToNewImage:
        pasted = PasteAsNewImage(std::move(pictures));
        break;
    case kPasteToNewFrames:
        pasted = executor_.Guard("Paste", [&] { return PasteAsNewFrames(std::move(pictures)); });
        break;
    case kPasteAndOpenFile:
        pasted = source.path && PasteAndOpenFile(std::move(pictures), *source.path);
        break;
    case kPasteOverCurrent:
        pasted = shown < pictures.size() && executor_.Guard("Paste", [&] { return PasteOverCurrent(pictures[shown]); });
        break;
    default:
        break;
    }
    viewport()->update();
    return pasted ? 1 : 0;
}

bool CIconView::PasteAsTemplates(const std::vector<Raster>& pictures)
{
    CommitFloatingSelection();
    if (!image_.IsValidIndex(currentFrame_) || !executor_.BeginEdit("Pasted Image as Template", false)) return false;
    CFrameImage* frame = image_.GetFrame(currentFrame_);
    int64_t at = 0;
    for (const Raster& picture : pictures) {
        at += kPasteStep;
        Raster layer(picture);
        if (picture.IsValid() && !layer.IsValid()) {
            NoteAllocationFailure();
            return false;
        }
        const auto a = int32_t(std::min<int64_t>(at, INT32_MAX / 2));
        layer.SetFrameRect(RasterRect{a, a, a + int32_t(layer.GetWidth()), a + int32_t(layer.GetHeight())});
        frame->AddLayer(layer);
        currentTemplate_ = frame->GetLayerCount() - 1;
    }
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
    return true;
}

bool CIconView::PasteAsNewImage(std::vector<Raster> pictures)
{
    // Unsaved work is offered for saving first, and the pasted picture never
    // takes over the old file's name: the next Save asks for one.
    if (!SetUntitledImage(std::move(pictures))) return false;
    SetModified(true);
    return true;
}

bool CIconView::PasteAsNewFrames(std::vector<Raster> pictures)
{
    CommitFloatingSelection();
    const int32_t count = image_.GetFrameCount();
    if (count == 0 || pictures.size() > size_t(kMaxFrames - count)) return false;
    uint32_t delay = image_.GetFrameDelay(count - 1);
    if (delay == 0) delay = GetDefaultFrameRate();
    if (!executor_.BeginEdit("Added Frame(s)", false)) return false;
    for (Raster& picture : pictures) {
        picture.SetFrameDelay(delay);
        image_.Append(picture);
        // A copy that could not be had leaves an empty frame: memory ran
        // out, and the guard around the paste puts the image back.
        const CFrameImage* added = image_.ReadFrame(image_.GetFrameCount() - 1);
        if (picture.IsValid() && (!added || !added->IsValid())) {
            NoteAllocationFailure();
            return false;
        }
    }
    currentFrame_ = image_.GetFrameCount() - 1;
    executor_.EditChanged();
    executor_.EndEdit(-1);
    emit CurrentFrameChanged(currentFrame_);
    return true;
}

bool CIconView::PasteAndOpenFile(std::vector<Raster> pictures, const QString& sourcePath)
{
    const QString folder = pasteFolder_ ? pasteFolder_() : QString();
    const QString name = QFileInfo(sourcePath).fileName();
    if (folder.isEmpty() || name.isEmpty()) return false;
    const QString target = QDir(folder).filePath(name);
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        const auto answer = Prompt({QStringLiteral("The File Already exist\nWould you like to replace it?"),
                                    QStringLiteral("File already exists."), QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes) return false;
    }
    // The pictures are written from an image of their own: this editor's
    // frames stay until the new file exists.
    int code = kSaveWriteFailed;
    {
        CIconView writer;
        writer.SetPrompt([this](const PromptRequest& request) { return Prompt(request); });
        if (!writer.SetUntitledImage(std::move(pictures), false)) return false;
        code = writer.SaveImageAs(target, TypeFromName(name.toStdString()), true, true);
    }
    if (code != kSaved) return false;
    SetImage(target);
    emit FileSaved(target);
    return true;
}

bool CIconView::PasteOverCurrent(const Raster& picture)
{
    CommitFloatingSelection();
    if (!image_.IsValidIndex(currentFrame_) || !picture.IsValid() ||
        !executor_.BeginEdit("Pasted Image over current", false))
        return false;
    SelectTool(ToolSelect);
    image_.SetFloatingSelection(&picture);
    image_.SetSelectionRect(kPasteStep, kPasteStep, kPasteStep + int32_t(picture.GetWidth()),
                            kPasteStep + int32_t(picture.GetHeight()), false);
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
    return true;
}

} // namespace vex
