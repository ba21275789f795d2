// The editor and the clipboard: Copy, Cut and Paste, lifting the selection
// rectangle into a floating selection, and files dropped on the canvas.

#include <filesystem>
#include <new>
#include <system_error>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/ClipboardFormats.h"
#include "editing/FramePaint.h"
#include "image/AllocationFailures.h"
#include "editor/IconView.h"
#include "image/files/FrameReader.h"
#include "processing/Geometry.h"

namespace vex {
namespace {

// Takes the data; true when the system clipboard now holds it (another
// owner may keep the X selection, and then our data is not what it offers).
bool WriteSystemClipboard(std::unique_ptr<QMimeData> data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !data) return false;
    const QMimeData* placed = data.get();
    clipboard->setMimeData(data.release());
    return clipboard->mimeData() == placed;
}

// A copy of the frame's pixels inside `r` (frame coordinates).
bool CropCopy(const CFrameImage& frame, const RasterRect& r, Raster& out)
{
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // Cropping into another image only reads the frame, which therefore
    // stays shared with the undo records.
    auto& source = const_cast<CFrameImage&>(frame);
    return Crop(source, r.left, r.top, r.right, r.bottom, &out) && out.IsValid();
}

} // namespace

RasterRect SelectionOnFrame(const RasterRect& sel, const CFrameImage& frame)
{
    const RasterRect place = frame.GetPlacement();
    RasterRect r{sel.left - place.left, sel.top - place.top, sel.right - place.left, sel.bottom - place.top};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min<int64_t>(r.right, frame.GetWidth());
    r.bottom = std::min<int64_t>(r.bottom, frame.GetHeight());
    if (r.right <= r.left || r.bottom <= r.top) return RasterRect{0, 0, 0, 0};
    return r;
}

bool CIconView::LiftSelection()
{
    if (!image_.HasSelectionRect()) return false;
    CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->IsValid()) return false;
    const RasterRect on = SelectionOnFrame(image_.GetSelectionRect(true), *frame);
    Raster lifted;
    // Only a successful crop floats: a failed one must not float the whole frame.
    if (!CropCopy(*frame, on, lifted)) return false;
    const RasterRect place = frame->GetPlacement();
    image_.SetSelectionRect(on.left + place.left, on.top + place.top, on.right + place.left, on.bottom + place.top,
                            false);
    image_.SetFloatingSelection(&lifted);
    ClearRectangle(image_, currentFrame_, on, BackgroundColour());
    reduced_.Clear();
    viewport()->update();
    return true;
}

bool CIconView::PlaceOnClipboard(const Raster& picture)
{
    std::unique_ptr<QMimeData> data;
    try {
        data = MakeClipboardData(picture);
    } catch (const std::bad_alloc&) {
        // The encoded copies of a large picture may not fit beside it.
        document_->ReportOutOfMemory(QStringLiteral("Copy"));
        return false;
    }
    bool placed = false;
    if (data) placed = clipboardWriter_ ? clipboardWriter_(std::move(data)) : WriteSystemClipboard(std::move(data));
    if (!placed)
        Prompt({QStringLiteral("There was an error saving the data to the clipboard."), QStringLiteral("Could not copy"),
                QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton});
    return placed;
}

void CIconView::CopyToClipboard()
{
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->IsValid()) return;
    if (!image_.HasSelectionRect()) {
        // The frame's own bitmap: its template layers stay behind.
        PlaceOnClipboard(Raster(*frame));
        return;
    }
    if (!LiftSelection()) return;
    const Raster* lifted = std::as_const(image_).GetFloatingSelection();
    if (lifted && lifted->IsValid()) PlaceOnClipboard(*lifted);
}

void CIconView::CutSelection()
{
    if (!image_.HasSelectionRect()) return;
    CommitFloatingSelection();
    image_.SetFloatingSelection(nullptr);
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->IsValid()) return;
    const RasterRect on = SelectionOnFrame(image_.GetSelectionRect(true), *frame);
    Raster cut;
    // Cut pixels reach the clipboard before they are cleared; when they
    // cannot, nothing is cleared.
    if (!CropCopy(*frame, on, cut) || !PlaceOnClipboard(cut)) return;
    if (!executor_.BeginEdit("Cut to selection", false)) return;
    ClearRectangle(image_, currentFrame_, on, BackgroundColour());
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
}

void CIconView::PasteFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return;
    // Everything is taken from the data first: the dialog's event loop may
    // let the clipboard change under it. Another program's picture may be
    // larger than the memory left: that is told, and nothing changes.
    const uint64_t failures = AllocationFailures();
    std::optional<Raster> picture;
    QList<QUrl> urls;
    try {
        picture = PictureFromClipboard(*data);
        if (!picture) urls = data->urls();
    } catch (const std::bad_alloc&) {
        document_->ReportOutOfMemory(QStringLiteral("Paste"));
        return;
    }
    if (!picture && urls.isEmpty() && AllocationFailures() != failures) {
        document_->ReportOutOfMemory(QStringLiteral("Paste"));
        return;
    }
    if (picture) {
        PasteSource source;
        source.frames.push_back(std::move(*picture));
        PasteFrames(std::move(source));
        return;
    }
    DropUrls(urls);
}

int CIconView::DropUrls(const QList<QUrl>& urls)
{
    const std::optional<QString> path = FirstLocalFile(urls);
    return path ? OpenDroppedFile(*path) : 0;
}

int CIconView::OpenDroppedFile(const QString& path)
{
    std::error_code error;
    // Folders, FIFOs and devices are not pictures (and a FIFO would block the read).
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error)) return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    file.close();
    FrameList frames;
    ReadEditorFrames(path, 0, frames);
    if (frames.frames.empty()) return 0;
    return PasteFrames(PasteSource{std::move(frames.frames), path});
}

void CIconView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && FirstLocalFile(event->mimeData()->urls())) event->acceptProposedAction();
}

void CIconView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() && FirstLocalFile(event->mimeData()->urls())) event->acceptProposedAction();
}

void CIconView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // The Paste dialog opens after the drop has ended, so the program the
    // files came from is not held up while it is open.
    QMetaObject::invokeMethod(this, [this, urls] { DropUrls(urls); }, Qt::QueuedConnection);
}

} // namespace vex
