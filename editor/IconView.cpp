#include "editor/IconView.h"

#include <utility>

#include <QMessageBox>
#include <QScrollBar>

#include "editor/ProgressDialog.h"
#include "editor/RulerTarget.h"
#include "editor/tools/Tool.h"
#include "platform/Settings.h"

namespace vex {

uint32_t SanitiseDrawStyle(uint32_t style)
{
    const uint32_t tools = style & kToolBits;
    if (tools != 0 && (tools & (tools - 1)) == 0) return style;
    return (style & ~kToolBits) | ToolMove;
}

CIconView::CIconView(QWidget* parent, std::shared_ptr<ImageDocument> document)
    : QAbstractScrollArea(parent), document_(document ? std::move(document) : std::make_shared<ImageDocument>())
{
    uint32_t style = ToolMove;
    GetSettingInt(kSectionDisplay, "DrawStyle", style);
    drawStyle_ = SanitiseDrawStyle(style);
    SetSettingInt(kSectionDisplay, "DrawStyle", drawStyle_);
    MakeActiveTool();
    history_.SetMaximum(GetMaxUndo());
    MarkSavePoint(0, nullptr);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CIconView::OnAnimationTick);
    // The canvas follows the loads and edits reported to its document; the
    // window follows the title through the canvas.
    connect(document_.get(), &ImageDocument::Replaced, this, &CIconView::OnDocumentReplaced);
    connect(document_.get(), &ImageDocument::FramesEdited, this, &CIconView::OnFramesEdited);
    connect(document_.get(), &ImageDocument::HistoryMoved, this, &CIconView::AfterHistoryMove);
    connect(document_.get(), &ImageDocument::TitleChanged, this, &CIconView::TitleChanged);
    document_->SetNotices([this](ImageDocument::Notice notice, const QString& text, const QString& caption) {
        return OnNotice(notice, text, caption);
    });
    // Frames may differ in size: the rulers follow the one shown.
    connect(this, &CIconView::CurrentFrameChanged, this, [this] { NotifyRulers(3, QPoint(0, 0), true); });
    // The viewport starts where the rulers' scales start.
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Files dropped on the canvas go through the Paste dialog.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // A big picture's reduction for small zooms is made a few rows at a
    // time between the window's events.
    reduced_.SetScheduler([this] {
        QTimer::singleShot(0, this, [this] {
            if (reduced_.Continue(std::as_const(image_).GetFrame(currentFrame_))) viewport()->update();
        });
    });
    RebuildEraserCursor();
    UpdateScrollSizes();
    UpdateTitle();
}

CIconView::~CIconView()
{
    timer_.stop();
    StopWorkers();
    // The document may outlive the canvas in another view's hands.
    document_->SetNotices(nullptr);
}

void CIconView::SetSaveHandlers(SaveImageFn saveImage, SaveAsFn saveAs)
{
    saveImage_ = std::move(saveImage);
    saveAs_ = std::move(saveAs);
}

bool CIconView::ConfirmSaveChanges()
{
    if (!IsModified()) return true;
    const std::optional<QString>& path = GetPathName();
    const QString& untitled = document_->UntitledName();
    const QString name = path ? *path : !untitled.isEmpty() ? untitled : QStringLiteral("Untitled");
    QString text = QStringLiteral("Do you want to save the changes you made to %1").arg(name);
    // After a one-frame save the other frames exist only here.
    if (document_->FramesOffDisk())
        text = QStringLiteral("%1 holds one frame of this image; the other %2 are not on disk and will be lost.\n%3")
                   .arg(name)
                   .arg(document_->FrameCount() - 1)
                   .arg(text);
    const QString caption = QStringLiteral("Save Changes");
    SaveAnswer answer = SaveAnswer::Cancel;
    if (savePrompt_) {
        answer = savePrompt_(text, caption);
    } else {
        const auto button = Prompt({text, caption, QMessageBox::Warning,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton});
        answer = button == QMessageBox::Yes ? SaveAnswer::Yes
                 : button == QMessageBox::No ? SaveAnswer::No
                                             : SaveAnswer::Cancel;
    }
    if (answer == SaveAnswer::No) return true;
    if (answer == SaveAnswer::Cancel) return false;
    // Only a save that succeeded lets the image go; frames that are not on
    // disk go through Save As, where a type that holds them all can be chosen.
    if (CanSaveInPlace() && !document_->FramesOffDisk())
        return saveImage_ ? saveImage_(*path, GetFileType()) : SaveImageAs(*path, GetFileType(), true, false) == kSaved;
    return saveAs_ && saveAs_();
}

void CIconView::SetCurrentTemplate(int32_t index)
{
    currentTemplate_ = index;
    viewport()->update();
}

bool CIconView::CanUndo() const { return history_.CanUndo(); }
bool CIconView::CanRedo() const { return history_.CanRedo(); }

void CIconView::SetDrawStyle(uint32_t set, uint32_t clear)
{
    const uint32_t tool = drawStyle_ & kToolBits;
    drawStyle_ = set | (drawStyle_ & ~clear);
    SetSettingInt(kSectionDisplay, "DrawStyle", drawStyle_);
    if ((drawStyle_ & kToolBits) != tool) MakeActiveTool();
}

void CIconView::MakeActiveTool()
{
    CancelDrag();
    activeTool_ = MakeTool(drawStyle_ & kToolBits);
    // A draw style without exactly one tool bit leaves the mouse inert.
    if (!activeTool_) activeTool_ = std::make_unique<Tool>(0);
}

void CIconView::SelectTool(uint32_t bit)
{
    CancelDrag();
    drawStyle_ &= ~kToolBits;
    EndSelection();
    SetDrawStyle(bit, 0);
}

void CIconView::EndSelection()
{
    if (!image_.HasSelectionRect()) return;
    CancelDrag();
    CommitFloatingSelection();
    image_.SetSelectionRect(-1, -1, -1, -1, true);
    if (currentTemplate_ == -2) currentTemplate_ = -1;
    UpdateScrollSizes();
}

void CIconView::ToggleGrid()
{
    if (drawStyle_ & StyleGrid) SetDrawStyle(0, StyleGrid);
    else SetDrawStyle(StyleGrid, 0);
    viewport()->update();
}

void CIconView::CommitFloatingSelection()
{
    // Looked at read-only first: taking a frame for writing unshares it
    // from the undo records.
    const Raster* lifted = std::as_const(image_).GetFloatingSelection();
    const CFrameImage* target = std::as_const(image_).GetFrame(currentFrame_);
    if (!lifted || !lifted->IsValid() || !target || !target->IsValid()) {
        if (lifted) image_.SetFloatingSelection(nullptr);
        return;
    }
    const Raster* floating = lifted;
    // The lifted pixels land where the selection rectangle now is.
    const RasterRect sel = image_.GetSelectionRect(true);
    const RasterRect place = target->GetPlacement();
    if (sel.right > place.right || sel.bottom > place.bottom) {
        // A selection reaching past the frame's right or bottom edge grows
        // the frame (its origin kept) so none of it is cut off.
        const RasterRect grown{place.left, place.top, std::max(place.right, sel.right), std::max(place.bottom, sel.bottom)};
        if (executor_.BeginEdit("Move Selection, (resize)", true) && image_.Enlarge(currentFrame_, grown)) {
            image_.GetFrame(currentFrame_)->UpdatePlacement(place.left, place.top);
            executor_.EditChanged();
            executor_.EndEdit(currentFrame_);
        }
    }
    CFrameImage* frame = image_.GetFrame(currentFrame_);
    const int64_t fh = frame->GetHeight();
    for (uint32_t y = 0; y < floating->GetHeight(); ++y) {
        for (uint32_t x = 0; x < floating->GetWidth(); ++x) {
            if (floating->IsTransparent(x, y)) continue;
            const int64_t tx = int64_t{sel.left} + x - frame->GetPlacement().left;
            const int64_t topRow = int64_t{sel.top} + (floating->GetHeight() - 1 - y) - frame->GetPlacement().top;
            const int64_t ty = fh - 1 - topRow;
            if (frame->IsInside(tx, ty)) frame->SetPixelColor(tx, ty, floating->GetPixelColor(x, y));
        }
    }
    image_.SetFloatingSelection(nullptr);
    reduced_.Clear();
}

void CIconView::ShowRulers(bool show)
{
    if (rulers_) rulers_->ShowRulers(show, true);
}

void CIconView::NotifyRulers(int kind, QPoint pointer, bool repaint)
{
    if (!rulers_) return;
    // The rulers measure the frame shown, from the canvas's corner wherever
    // the editor shows it.
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    const int32_t w = frame ? int32_t(frame->GetWidth()) : 0, h = frame ? int32_t(frame->GetHeight()) : 0;
    const QPoint origin = CanvasOrigin(), at = pointer + viewport()->pos();
    rulers_->UpdateRulers(kind, -origin.x(), -origin.y(), repaint, at.x(), at.y(), w, h, zoom_);
}

QPoint CIconView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CIconView::scrollContentsBy(int dx, int dy)
{
    viewport()->update();
    if (dy) NotifyRulers(1, QPoint(), false);
    if (dx) NotifyRulers(2, QPoint(), false);
}

void CIconView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    scrollExtent_ = QSize(-1, -1);
    UpdateScrollSizes();
}

} // namespace vex
