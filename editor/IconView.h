#pragma once
// The editor canvas: shows the current frame of its image document enlarged
// or reduced by the zoom over a hatch, with the grid, the floating selection,
// the template layers and the framed rectangle with its handles; plays
// animations on a timer. The document holds the image, its history, path,
// type, modified mark and title, and loads and saves it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "editing/EditableImage.h"
#include "editing/ImageDocument.h"
#include "editing/NewImage.h"
#include "editing/ProgressEvent.h"
#include "editing/ProgressEventPoster.h"
#include "editing/UndoHistory.h"
#include "editor/CanvasPainter.h"
#include "editor/EditExecutor.h"
#include "editor/PasteDialog.h"
#include "editor/tools/HandleDrag.h"
#include "editor/tools/TextSettings.h"
#include "editor/tools/ToolTable.h"
#include "platform/Prompt.h"

class QMimeData;

namespace vex {

class CRulerTarget;
class CProgressDialog;
class CToolSettings;
class Tool;
struct FrameList;

// A stored draw style that does not hold exactly one tool bit falls back to
// the move tool; the grid bit and the bits above the tools are kept.
uint32_t SanitiseDrawStyle(uint32_t style);

// Whether `zoom` still allows zooming in or out; below the smallest step
// the zoom may still go down to `least` (what fits the picture).
bool CanZoomIn(float zoom);
bool CanZoomOut(float zoom);
bool CanZoomOut(float zoom, float least);
// The next zoom step in or out; out from the smallest step goes to `least`
// when that is smaller.
float ZoomInStep(float zoom);
float ZoomOutStep(float zoom);
float ZoomOutStep(float zoom, float least);
// The zoom at which a picture fits the room: a picture that fits at 1 takes
// the largest whole zoom that fits, up to the largest step (32); a larger one
// is shrunk until it fits, never below 1 %. 1 for an empty picture or room.
float FitZoom(QSize picture, QSize room);
// The same in a room that gets `roomAtOne` narrower and lower at zoom 1 and
// above (the rulers come back): a picture that would only fit without them
// stays just below 1.
float FitZoom(QSize picture, QSize room, int roomAtOne);
// View > Keep Zoom, a stored setting: while on, every picture opens at the
// zoom shown before (or stored by an earlier session) instead of fitted.
bool IsZoomKept();
void SetZoomKept(bool keep);
// Milliseconds between frames for a frame delay in hundredths of a second.
int PlaybackInterval(uint32_t frameDelay);

// Converts the frame and each of its template pictures to `bits` (1, 4, 8 or
// 24); a decrease without error diffusion. False when a picture could not be
// converted; the frame may then be half converted, so callers work on a copy.
bool ChangeFrameDepth(CFrameImage& frame, uint32_t bits);
// The longest start of `text` that fits in `maxBytes` without splitting a
// UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t maxBytes);

// The selection rectangle (canvas coordinates) in the frame's own
// coordinates, limited to the frame; empty when the two do not meet.
RasterRect SelectionOnFrame(const RasterRect& selection, const CFrameImage& frame);

// The cursor of a tool cursor resource (ToolTable.h) for a screen of the
// given device pixel ratio: its hot spot lies on the pixel the tool writes,
// drawn black on white so it shows on any colour.
QCursor MakeToolCursor(int id, qreal devicePixelRatio);

class CIconView : public QAbstractScrollArea, public CEditView {
    Q_OBJECT
public:
    enum class SaveAnswer { Yes, No, Cancel };
    // Asks the save-changes question; tests answer it without a dialog.
    using SavePrompt = std::function<SaveAnswer(const QString& text, const QString& caption)>;
    // Writes the image to path in the type; true when the file was written.
    using SaveImageFn = std::function<bool(const QString& path, uint32_t type)>;
    // The Save As flow; true when the image was saved.
    using SaveAsFn = std::function<bool()>;

    // Shows `document`, which its owner (the child window) shares with the
    // other views of the image; without one the canvas makes its own.
    explicit CIconView(QWidget* parent = nullptr, std::shared_ptr<ImageDocument> document = nullptr);
    ~CIconView() override;

    // The document shown; the other views of the image read it and follow
    // its signals. The members below that only pass a call on keep the
    // callers of the canvas as they were.
    ImageDocument& Document() { return *document_; }
    const ImageDocument& Document() const { return *document_; }
    std::shared_ptr<ImageDocument> SharedDocument() const { return document_; }

    // ---- loading and saving state ----
    // Loads every frame of `path` (none for an empty path), appends
    // `extraFrame` when it has pixels, and shows frame `frameIndex`. For a
    // program or library `frameIndex` names an icon group instead: its
    // images become the frames and the first is shown (an index past the
    // groups opens group 0). False when the user kept the old image or
    // nothing was loaded. A file of BackgroundLoadBytes or more, or a PNG or
    // JPEG declaring two million pixels or more, is read on a worker: the
    // call returns true at once with the editor empty, and the frames come
    // as from a load here (LoadFinished tells when); opening anything else
    // meanwhile drops them.
    bool SetImage(const QString& path, const Raster* extraFrame = nullptr, int frameIndex = 0);
    // Whether a load on a worker has not yet delivered.
    bool IsLoading() const { return document_->IsLoading(); }
    // Files from this size on load on a worker; 0: every file.
    void SetBackgroundLoadBytes(qint64 bytes) { backgroundLoadBytes_ = bytes; }
    static constexpr qint64 kBackgroundLoadBytes = qint64{1} << 20;
    // The pictures become the frames of an image without a path (after the
    // save-changes question, as SetImage); frame 0 is shown. A named one
    // is "Untitled-N" until saved.
    bool SetUntitledImage(std::vector<Raster> pictures, bool named = true);
    // A recovered image becomes this editor's (after the save-changes
    // question): modified, at its original path and type, its history
    // starting there; frame 0 is shown (editor/IconView_Recover.cpp).
    bool ShowRecoveredImage(CEditableImage image, const std::optional<QString>& path, uint32_t type);
    bool ConfirmSaveChanges();
    void SetSavePrompt(SavePrompt prompt) { savePrompt_ = std::move(prompt); }
    void SetSaveHandlers(SaveImageFn saveImage, SaveAsFn saveAs);
    void SetPathName(const std::optional<QString>& path, bool refreshTitle) { document_->SetPathName(path, refreshTitle); }
    const std::optional<QString>& GetPathName() const { return document_->GetPathName(); }
    // The path as the title shows it.
    const std::optional<QString>& GetDisplayPath() const { return document_->GetDisplayPath(); }
    uint32_t GetFileType() const { return document_->GetFileType(); }
    void UpdateTitle() { document_->UpdateTitle(); }
    QString GetTitle() const { return document_->GetTitle(); }
    void MarkSavePoint(uint32_t position, const CEditableImage* image) { document_->MarkSavePoint(position, image); }
    // ---- saving (editor/IconView_Save.cpp) ----
    // The document saves the image (the current frame alone when not every
    // frame is saved) after the floating selection has landed; a SaveCode.
    int SaveImageAs(const QString& path, uint32_t type, bool showMessages, bool allFramesWithoutAsking);
    int ValidateForFormat(uint32_t type, int32_t frame, bool showMessages)
    {
        return document_->ValidateForFormat(type, frame, showMessages);
    }
    bool CanSaveInPlace() const { return document_->CanSaveInPlace(); }
    // Every message box of the editor goes through here; tests answer them.
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }
    QMessageBox::StandardButton Prompt(const PromptRequest& request);

    bool IsModified() const { return document_->IsModified(); }
    void SetModified(bool modified) { document_->SetModified(modified); }
    void SetRulers(CRulerTarget* rulers) { rulers_ = rulers; }

    // ---- image and frames ----
    CEditableImage& GetImage() { return image_; }
    const CEditableImage& GetImage() const { return image_; }
    const CEditableImage& GetSavedImage() const { return document_->GetSavedImage(); }
    uint32_t FrameCount() const { return document_->FrameCount(); }
    bool HasFrames() const { return document_->HasFrames(); }
    int32_t GetCurrentFrame() const { return currentFrame_; }
    int32_t GetCurrentTemplate() const { return currentTemplate_; }
    void SetCurrentTemplate(int32_t index);
    // The frames of an animation share one canvas; the sizes of an icon and
    // the pages of a file are pictures of their own, each its own canvas.
    void GetCanvasSize(int32_t& width, int32_t& height) const;
    std::unique_ptr<CFrameImage> RenderFrame(int32_t index) const { return document_->RenderFrame(index); }
    void CommitFloatingSelection() override;
    // The largest histogram count of the current frame (the document counts).
    uint32_t HistogramMax() const { return document_->Histogram(currentFrame_).max; }
    // ---- frame commands (editor/IconView_Frame.cpp) ----
    // The current frame (with its templates) converted to `bits` as one
    // edit; false when there is no frame, the depth is already `bits` or the
    // conversion failed, and then nothing changed.
    bool ChangeBitDepth(uint32_t bits);
    // Stops the animation and stores the text as frame 0's comment, cut to
    // 255 bytes on a character boundary, as one edit. False without frames;
    // `truncated` tells whether the text was longer.
    bool SetImageComment(const QString& text, bool* truncated = nullptr);
    // Removes the current frame as one edit; the frame after it (or the new
    // last one) is shown. False with fewer than two frames.
    bool RemoveCurrentFrame();
    // A frame of each size, made from the best existing frame (shrunk by
    // alpha-weighted averaging, enlarged by `method`), placed among the
    // frames by size, as one edit. False when nothing was added.
    bool AddSizes(const std::vector<FrameSize>& sizes, int method);
    // The select tool, with the whole current frame lifted as the floating
    // selection; no undo entry.
    void SelectAll();
    // Delete: with the selection chosen its rectangle is cleared in the
    // background colour; with a template chosen that layer is removed. One
    // edit either way; false when there was nothing to clear.
    bool ClearSelection();
    // The current frame cut to the selection rectangle as one edit; the
    // selection ends only when the crop succeeded.
    bool CropToSelection();
    // Shows or hides the chosen template's arrow as one edit.
    bool ToggleTemplateArrow();
    bool IsTemplateArrowShown() const;

    // ---- edits and history ----
    // Every change of the image goes through the executor.
    CEditExecutor& Executor() { return executor_; }
    CUndoHistory& History() { return history_; }
    const CUndoHistory& History() const { return history_; }
    // False when no snapshot could be taken: the edit must not be made.
    bool PushUndo(const std::string& label);
    void Undo(int steps = 1);
    void Redo(int steps = 1);
    bool CanUndo() const;
    bool CanRedo() const;
    void SetHistoryLimit(uint32_t limit) { document_->SetHistoryLimit(limit); }

    // ---- clipboard, paste and dropped files (editor/IconView_Clipboard.cpp, editor/IconView_Paste.cpp) ----
    // Places a clipboard's data; true when the clipboard took it. Tests put
    // their own in place of the system clipboard.
    using ClipboardWriter = std::function<bool(std::unique_ptr<QMimeData> data)>;
    // Shows the Paste dialog (set up, not yet shown); true for OK. Tests
    // choose in it without showing it.
    using PasteChooser = std::function<bool(CPasteDialog& dialog)>;
    void SetClipboardWriter(ClipboardWriter writer) { clipboardWriter_ = std::move(writer); }
    void SetPasteChooser(PasteChooser chooser) { pasteChooser_ = std::move(chooser); }
    // The folder the file list shows, where "Paste and Open File" writes.
    void SetPasteFolderSource(std::function<QString()> source) { pasteFolder_ = std::move(source); }
    // ---- the tool pages' settings (editor/IconView_Settings.cpp) ----
    // Where the colour, line style and text pages keep their values; without
    // one (no pages) the stored colours and the defaults apply.
    void SetToolSettings(CToolSettings* settings);
    // The colours are 0x00BBGGRR: the foreground is drawn with, the
    // background fills cleared areas.
    uint32_t ForegroundColour() const { return GetToolSettings().foreground; }
    uint32_t BackgroundColour() const { return GetToolSettings().background; }
    int PenWidth() const { return GetToolSettings().penWidth; }
    int FillMode() const { return GetToolSettings().fillMode; }
    const TextToolSettings& TextSettings() const;
    // The selection rectangle's pixels of the current frame become the
    // floating selection and the rectangle is cleared in the background
    // colour (no undo entry). The rectangle is first limited to the frame;
    // false when nothing of it lies on the frame.
    bool LiftSelection();
    // Copy: the lifted selection, or the current frame without its templates.
    void CopyToClipboard();
    // Cut: the selection goes to the clipboard, then the rectangle is cleared
    // as one undo step. Nothing is cleared when the copy failed.
    void CutSelection();
    // Paste: a picture on the clipboard, else the first local file of a list.
    void PasteFromClipboard();
    // The first local regular file of the list through OpenDroppedFile; 0
    // when there is none.
    int DropUrls(const QList<QUrl>& urls);
    // Every frame of a regular file, read as loading does, through the Paste
    // dialog; 0 when the file gave no frames or nothing was pasted.
    int OpenDroppedFile(const QString& path);
    // The Paste dialog on the pictures and the chosen way of using them; 1
    // when something was pasted.
    int PasteFrames(PasteSource source);

    // ---- tools and zoom ----
    // What the tool pages set, read by the tools at the moment of use; the
    // defaults while no page provides them. Colours are 0x00BBGGRR.
    struct ToolSettings {
        uint32_t foreground = 0x00C88032; // RGB(50, 128, 200)
        uint32_t background = 0x00FFFFFF;
        int32_t penWidth = 1;
        int32_t fillMode = 0; // 1 background, 2 foreground, else none
    };
    void SetToolSettingsSource(std::function<ToolSettings()> source) { toolSettings_ = std::move(source); }
    // The source's settings; without one the pages' (SetToolSettings), or
    // the stored colours with the other defaults.
    ToolSettings GetToolSettings() const;
    uint32_t GetDrawStyle() const { return drawStyle_; }
    void SetDrawStyle(uint32_t set, uint32_t clear);
    void SelectTool(uint32_t bit);
    // The tool the mouse drives (the one of the draw style's tool bit).
    const Tool& ActiveTool() const { return *activeTool_; }
    // Ends a running drag without its release (the tool drops what it has
    // not applied).
    void CancelDrag();
    bool IsDragging() const { return dragging_; }
    void ToggleGrid();
    float GetZoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    // Actual size: zoom 1, kept when the editor changes size.
    void ZoomReset();
    // The picture fitted to the editor (FitZoom), again at every change of
    // the editor's size until a zoom is chosen.
    void FitToWindow();
    // The smallest zoom for the shown picture: the smallest step, or what
    // fits the picture when that is smaller.
    float SmallestZoom() const;
    bool CanZoomOutFurther() const;
    // Turns Keep Zoom on or off; turned on, the zoom shown is kept.
    void SetKeepZoom(bool keep);
    // Takes the stored zoom when Keep Zoom is on and the display style
    // saves the view.
    void LoadStoredZoom();
    // The zoom of a newly loaded image: with Keep Zoom on the one shown
    // before (or the stored one for the first picture); otherwise the
    // picture is fitted to the editor (FitToWindow), once the editor has its
    // size when it is hidden yet.
    void ChooseInitialZoom();
    // Changes the zoom keeping the image point under `viewportPoint` there
    // as far as the scroll range allows (Ctrl + wheel).
    void ZoomAbout(QPoint viewportPoint, float zoom);
    // Where the canvas's top-left corner lies in the editor's own
    // coordinates: a canvas smaller than the editor is centred in it.
    QPoint CanvasOrigin() const;

    // ---- playback ----
    bool IsAnimated() const;
    bool IsPlaying() const { return timer_.isActive(); }
    int TimerInterval() const { return timer_.interval(); }
    void PlayAnimation();
    void PauseAnimation();
    void StopAnimation();
    void StepFrame(int delta);
    void SelectFrame(int32_t index);
    // One tick of the animation timer.
    void OnAnimationTick();

    // ---- coordinates, hit test, cursors ----
    QPoint ScrollPosition() const;
    // (-1, -1) for a window point of exactly (-1, -1) and, without clamping,
    // for a point off the canvas.
    QPoint ImagePointAt(QPoint windowPoint, bool clamp) const;
    QPoint ImagePointUnderCursor(bool clamp) const;
    int HitTestHandle(QPoint windowPoint) const;
    QRect GetFramedRect() const { return framedRect_; }
    // The shape a cursor takes at a window point (handle codes and tools).
    Qt::CursorShape CursorShapeAt(QPoint windowPoint) const;
    // Which tool cursor resource applies at a window point; 0 the arrow,
    // -1 the eraser, else the resource number of the tool cursor.
    int CursorIdAt(QPoint windowPoint) const;
    void RebuildEraserCursor();
    // The line-style page's eraser size (0..3).
    void SetEraserSize(int size)
    {
        eraserSetting_ = size;
        RebuildEraserCursor();
    }
    QSize EraserCursorSize() const { return eraserSize_; }

    // ---- worker operations ----
    // Where worker operations on this image announce themselves.
    ProgressSink& ProgressPoster() { return progressPoster_; }
    bool IsProcessing() const { return progress_ != nullptr; }
    // Stops and joins running workers before the image is replaced.
    void StopWorkers();

    // ---- painting ----
    // Paints the logical rectangle `clip` (window coordinates plus scroll)
    // into `buffer`, whose top-left pixel is the clip's top-left corner.
    void PaintCanvas(QImage& buffer, const QRect& logicalClip);
    void UpdateScrollSizes();

signals:
    void TitleChanged(const QString& title);
    // The canvas shows a newly loaded image (or none), the history moved
    // or every frame changed. The other views of the image follow the
    // document's Changed instead.
    void FramesChanged();
    void CurrentFrameChanged(int frame);
    // The pixels of one frame changed (the frame strip redraws its thumbnail).
    void FrameEdited(int frame);
    // The image was written to `path` (the file list refreshes its tiles).
    void FileSaved(const QString& path);
    // A SetImage of `path` ended, here or on a worker (the document's
    // LoadProblem tells how it went).
    void LoadFinished(const QString& path);
    // What the status bar says of a load on a worker; empty when none runs.
    void LoadingChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class CanvasToolContext;

    // ---- what the edit executor sees of the view (editor/IconView_Edit.cpp) ----
    int32_t EditedFrame() const override { return currentFrame_; }
    void SetEditedFrame(int32_t index) override { currentFrame_ = index; }
    void StopDragAndWorkers() override;
    ProgressSink& WorkerSink() override { return progressPoster_; }
    void RunProgress() override;
    void Repaint() override;
    EditAnswer Ask(const QString& text, const QString& caption) override;
    // What the view does when the document reports an edit of frame
    // `frame` (-1: every frame): frame strip, scroll sizes, histogram.
    void OnFramesEdited(int frame);
    // Asks the document's save messages.
    ImageDocument::Answer OnNotice(ImageDocument::Notice notice, const QString& text, const QString& caption);

    void ResetForLoad();
    // Ends what runs on the old image and empties the editor for a load.
    void BeginLoad();
    // The document's frames were replaced: the canvas shows frame `shown`
    // with its zoom, rulers and playback, before the other views of the
    // document hear of the change.
    void OnDocumentReplaced(int shown);
    // Tells that the frames the document loaded are shown (FramesChanged).
    bool ShowLoadedFrames();
    // Puts one picture on the clipboard; shows the message when it could not.
    bool PlaceOnClipboard(const Raster& picture);
    // The ways of PasteFrames (editor/IconView_Paste.cpp); true when pasted.
    bool PasteAsTemplates(const std::vector<Raster>& pictures);
    bool PasteAsNewImage(std::vector<Raster> pictures);
    bool PasteAsNewFrames(std::vector<Raster> pictures);
    bool PasteAndOpenFile(std::vector<Raster> pictures, const QString& sourcePath);
    bool PasteOverCurrent(const Raster& picture);
    void AfterHistoryMove();
    void ShowRulers(bool show);
    void NotifyRulers(int kind, QPoint pointer, bool repaint);
    void StoreZoom() const;
    void AfterZoomChange();
    // What the rulers standing aside below zoom 1 take back at 1.
    int RoomAtZoomOne() const;
    // Centres a canvas smaller than the editor by the viewport's margins
    // (editor/IconView_Centre.cpp); the space around it is painted and
    // takes the mouse as the canvas does.
    void CentreViewport(QSize extent);
    bool HandleMarginEvent(QEvent* event);
    void PaintMargins(const QRegion& region);
    void RestartTimer();
    void PaintFrames(QImage& buffer, const QRect& clip, int64_t originX, int64_t originY);
    void PaintFramedRect(QImage& buffer, const QRect& clip);
    void PaintGrid(QImage& buffer, const QRect& clip);
    void PaintHotspot(QImage& buffer, const QRect& clip);
    // Scroll extent, rulers and pages after another frame is shown.
    void AfterFrameChange();
    void UpdateCursor(QPoint windowPoint);
    void MakeActiveTool();
    // The topmost template layer of the current frame at an image point, or -1.
    int32_t TemplateAt(QPoint imagePoint) const;
    // Asks for a repaint of the cells of a canvas rectangle at the zoom,
    // grown by `margin` device pixels (grid lines, the dotted frame).
    void RepaintCells(const QRect& canvasRect, int margin);
    // The frame the running drag shows in place of the current one, or null.
    const CFrameImage* ToolPreview();
    // The floating selection lands on its frame and the selection ends
    // (another tool is chosen, another frame is shown).
    void EndSelection();

    // Shared with the other views of the image; the canvas's own names for
    // the document's image and history.
    std::shared_ptr<ImageDocument> document_;
    CEditableImage& image_ = document_->GetImage();
    CUndoHistory& history_ = document_->History();
    int32_t currentFrame_ = 0;
    float zoom_ = 1.0f;
    // A newly loaded image takes the zoom that fits the editor, again at
    // every change of the editor's size, until a zoom is chosen.
    bool autoFit_ = false;
    // The editor size the fitted zoom was chosen for.
    QSize fittedFor_;
    // A picture was shown: with Keep Zoom on its zoom carries to the next.
    bool shownPicture_ = false;
    // The shown frame reduced for zooms below 1, and which frame that is.
    ReducedFrameCache reduced_;
    int32_t reducedFrame_ = -1;
    uint32_t drawStyle_ = ToolMove;
    int32_t currentTemplate_ = -1;
    int handleInDrag_ = 0;
    // The drag: a press of the left button until its release.
    bool dragging_ = false;
    bool dragFlag_ = false;
    QPoint dragStartWindow_;
    QPoint dragStartScroll_;
    QPoint pointerWindow_{-1, -1};
    std::unique_ptr<Tool> activeTool_;
    HandleDrag handleDrag_;
    // The rectangle a template handle drag shows, canvas pixels.
    std::optional<RasterRect> draggedRect_;
    std::function<ToolSettings()> toolSettings_;
    QRect framedRect_;
    bool hatched_ = false;
    QTimer timer_;
    QSize scrollExtent_;
    QCursor eraserCursor_;
    QSize eraserSize_;
    int eraserSetting_ = 0;
    QPointer<CToolSettings> pageSettings_;
    QMetaObject::Connection pageSettingsWatch_;
    mutable TextToolSettings storedText_;
    CRulerTarget* rulers_ = nullptr;
    CProgressEventPoster progressPoster_{this};
    std::unique_ptr<CProgressDialog> progress_;
    bool progressDropped_ = false;
    SavePrompt savePrompt_;
    SaveImageFn saveImage_;
    SaveAsFn saveAs_;
    PromptFunction prompt_;
    ClipboardWriter clipboardWriter_;
    PasteChooser pasteChooser_;
    qint64 backgroundLoadBytes_ = kBackgroundLoadBytes;
    std::function<QString()> pasteFolder_;
    CEditExecutor executor_{*document_, *this};
};

} // namespace vex
