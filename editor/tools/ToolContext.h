#pragma once
// What a drawing tool sees of the canvas: the frame, the pointer, the
// colours and settings, the selection, and the edit calls. Edits go through
// BeginEdit / EditChanged / EndEdit, which push one undo entry per drag.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QPoint>
#include <QRect>

#include "editor/tools/TextSettings.h"

namespace vex {

class CEditableImage;
class CFrameImage;
struct EditCommand;
struct RasterRect;
namespace proc {
struct ParamValue;
}

class ToolContext {
public:
    virtual ~ToolContext() = default;

    // ---- the image ----
    virtual const CEditableImage& Image() const = 0;
    virtual int32_t CurrentFrameIndex() const = 0;
    // For reading; null without a current frame.
    virtual const CFrameImage* ReadCurrentFrame() const = 0;
    // For writing, valid only after BeginEdit of the running drag succeeded.
    virtual CFrameImage* EditCurrentFrame() = 0;

    // ---- settings of the tool pages, read at the moment of use ----
    virtual uint32_t ForegroundColour() const = 0; // 0xTTBBGGRR, see ColorRefAlpha
    virtual uint32_t BackgroundColour() const = 0;
    // Colours with alpha blend over the pixels (true) or replace them.
    virtual bool BlendOver() const { return true; }
    virtual int32_t PenWidth() const = 0;
    virtual int32_t FillMode() const = 0;
    virtual int32_t EraserSize() const = 0;
    // The text page's values (the text tool).
    virtual const TextToolSettings& TextSettings() const
    {
        static const TextToolSettings defaults;
        return defaults;
    }
    // The view's zoom factor.
    virtual float Zoom() const { return 1.0f; }

    // ---- the pointer ----
    // Image point under the pointer counted from the top-left pixel; off the
    // canvas (-1, -1) unless clamped to it.
    virtual QPoint PointUnderCursor(bool clamp) const = 0;
    // Image point of the drag start, clamped.
    virtual QPoint DragStartPoint() const = 0;
    // The drag start becomes the pointer's window point and scroll position
    // (moves that step incrementally).
    virtual void RestartDrag() = 0;
    // Window point of the pointer and of the drag start, and the scroll
    // position stored with the drag start.
    virtual QPoint WindowPoint() const = 0;
    virtual QPoint DragStartWindowPoint() const = 0;
    virtual QPoint DragStartScroll() const = 0;
    // Whether the zoomed canvas is wider (horizontal) or taller than the
    // window; the scroll position, set only when it changes.
    virtual bool Scrollable(Qt::Orientation orientation) const = 0;
    virtual QPoint ScrollPosition() const = 0;
    virtual void SetScrollPosition(QPoint position) = 0;

    // ---- the drag ----
    // The drag flag: set while a drag runs; tools that push on the first move
    // use it as "this drag pushed its entry".
    virtual bool DragFlag() const = 0;
    virtual void SetDragFlag(bool on) = 0;
    // 0 none, 1-9 a handle, 16 a template, 17 the floating selection.
    virtual int HandleInDrag() const = 0;
    virtual void SetHandleInDrag(int code) = 0;

    // ---- templates ----
    virtual int32_t CurrentTemplate() const = 0;
    virtual void SetCurrentTemplate(int32_t index) = 0;
    // The topmost template layer of the current frame containing the image
    // point, or -1.
    virtual int32_t TemplateAt(QPoint imagePoint) const = 0;

    // ---- edits ----
    // Pushes the undo entry of the edit about to be made; false when it
    // cannot be recorded, and the tool then changes nothing. `refreshFile`
    // also refreshes the file list's entry of the image.
    virtual bool BeginEdit(const std::string& label, bool refreshFile) = 0;
    // The current frame changed during the edit: modified mark, title, repaint.
    virtual void EditChanged() = 0;
    // The edit of this drag is complete: the frame strip and the histogram follow.
    virtual void EndEdit() = 0;
    virtual void Repaint() = 0;

    // ---- edits of the whole image and repaints of a part (drawing tools) ----
    // The image for writing (every frame), valid only after BeginEdit.
    virtual CEditableImage& EditImage() = 0;
    // The current frame changed inside the canvas rectangle `touched` (image
    // pixels): modified mark, title, and a repaint of those cells only.
    virtual void EditChanged(const QRect& touched) = 0;
    // The edit changed every frame: the frame strip rebuilds them all.
    virtual void EndEditAllFrames() = 0;
    // Repaints the cells of a canvas rectangle; `withFrame` also covers the
    // dotted frame and handles drawn around it.
    virtual void RepaintCells(const QRect& canvasRect, bool withFrame) = 0;
    // Carries out a command row on the current frame through the edit route.
    virtual bool RunCommand(const EditCommand& command, std::span<const proc::ParamValue> args) = 0;

    // ---- the rectangle selection and its floating pixels ----
    // The handle hit code at the pointer (the handle in drag while one runs).
    virtual int HitCode() const = 0;
    // Stores the rectangle (canvas pixels, right and bottom excluded),
    // normalised; the canvas grows with it.
    virtual void SetSelectionRect(const RasterRect& rect) = 0;
    virtual void ClearSelection() = 0;
    // Draws the floating pixels onto the frame and lets them go.
    virtual void CommitFloatingSelection() = 0;
    // The rectangle's pixels float; false when nothing of it lies on the frame.
    virtual bool LiftSelection() = 0;
    // While a template handle is dragged the canvas frames this rectangle
    // (canvas pixels) instead of the template's own; null ends it.
    virtual void SetDraggedRect(const RasterRect* rect) = 0;
};

} // namespace vex
