/*
 * Formats the status texts from a frame and a canvas point, and keeps them current for one editor
 * at a time. Watch swaps the viewport event filter and the signal connections to the new editor.
 * Mouse moves, leaves and paints then call Refresh, which recomputes every text and emits Changed
 * only when one differs. Left presses and loading texts set the passing note and emit Noted.
 */
#include "editor/views/EditorStatus.h"

#include <QEvent>
#include <QMouseEvent>

#include "editing/FramePaint.h"
#include "editor/IconView.h"
#include "editor/tools/Tool.h"
#include "image/DepthChange.h"
#include "image/ShownDepth.h"

namespace vex {
namespace {

const CFrameImage* CurrentFrame(const CIconView& editor)
{
    const CFrameImage* frame = editor.GetImage().ReadFrame(editor.GetCurrentFrame());
    return frame && frame->IsValid() ? frame : nullptr;
}

} // namespace

// A zoom of 4.0 gives "Zoom 400%"; qRound turns 0.333 into 33.
QString ZoomStatus(float zoom) { return QStringLiteral("Zoom %1%").arg(qRound(double(zoom) * 100.0)); }

QString FrameStatus(const CFrameImage* frame)
{
    if (!frame || !frame->IsValid()) return {};
    return QStringLiteral("%1 x %2, %3 bpp").arg(frame->GetWidth()).arg(frame->GetHeight()).arg(ShownBpp(*frame));
}

QString ColourStatus(const CFrameImage& frame, QPoint canvasPoint)
{
    const RasterRect place = frame.GetPlacement();
    // With placement (10, 5), canvas point (12, 7) and height 16, x is 2, fromTop is 2 and the
    // stored row y is 13. The 64-bit arithmetic keeps the subtraction from overflowing.
    const int64_t x = int64_t{canvasPoint.x()} - place.left;
    const int64_t fromTop = int64_t{canvasPoint.y()} - place.top;
    const int64_t h = frame.GetHeight();
    if (x < 0 || fromTop < 0 || x >= int64_t{frame.GetWidth()} || fromTop >= h) return {};
    // Rows are stored bottom-up.
    const int64_t y = h - 1 - fromTop;
    const RgbQuad c = frame.GetPixelColor(x, y);
    const int r = c.red, g = c.green, b = c.blue;
    QString text = QStringLiteral("RGBA(%1, %2, %3, %4)").arg(r).arg(g).arg(b).arg(int(PixelOpacity(frame, x, y)));
    // The index is added only for depths up to 8 bits.
    if (frame.GetBpp() <= 8) text += QStringLiteral(" index %1").arg(int(frame.GetPixelIndex(x, y)));
    return text;
}

CEditorStatus::CEditorStatus(QObject* parent) : QObject(parent) {}

CIconView* CEditorStatus::Editor() const { return editor_; }

void CEditorStatus::Watch(CIconView* editor)
{
    // Watching the same editor again changes nothing. A null editor falls through, so every old
    // connection is dropped and the texts are emptied.
    if (editor == editor_ && editor) return;
    if (viewport_) viewport_->removeEventFilter(this);
    if (editor_) disconnect(editor_, nullptr, this, nullptr);
    // The document connection is kept apart because the editor-wide disconnect above covers only
    // signals sent by the editor itself.
    disconnect(document_);
    editor_ = editor;
    viewport_ = editor ? editor->viewport() : nullptr;
    // The old viewport's pointer position must not be read against the new view.
    pointer_ = QPoint(-1, -1);
    if (editor) {
        viewport_->installEventFilter(this);
        // A load and a frame's size and depth change through the document;
        // the frame shown and the zoom are the editor's.
        document_ = connect(&editor->Document(), &ImageDocument::Changed, this, &CEditorStatus::Refresh);
        connect(editor, &CIconView::CurrentFrameChanged, this, &CEditorStatus::Refresh);
        // A picture read on a worker is named while it comes; the note goes when it is shown.
        connect(editor, &CIconView::LoadingChanged, this, [this](const QString& text) {
            note_ = text;
            emit Noted(text);
        });
    }
    Refresh();
}

bool CEditorStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            Refresh();
            break;
        case QEvent::MouseButtonPress:
            // A press is reported before the tool draws, so the note can come first.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) NoteUnheldColour();
            break;
        case QEvent::Leave:
            pointer_ = QPoint(-1, -1);
            Refresh();
            break;
        // Every zoom, scroll and edit repaints the canvas: the texts follow.
        case QEvent::Paint: Refresh(); break;
        default: break;
        }
    }
    // The filter never consumes an event; the viewport still gets every mouse and paint event.
    return QObject::eventFilter(watched, event);
}

QString UnheldColourNote(const CFrameImage& frame, uint32_t colour)
{
    if (!frame.IsValid() || !frame.GetNumColors()) return {};
    const RgbQuad wanted = ColorRefToRgb(colour);
    const uint8_t index = NearestOpaqueIndex(frame, wanted);
    const RgbQuad got = frame.GetPaletteColor(index);
    // Only red, green and blue are compared; alpha does not count.
    if (got.red == wanted.red && got.green == wanted.green && got.blue == wanted.blue) return {};
    return QString::asprintf("This %d-bit frame has no #%02X%02X%02X: drawn with its nearest colour #%02X%02X%02X "
                             "(entry %d)",
                             int(frame.GetBpp()), wanted.red, wanted.green, wanted.blue, got.red, got.green, got.blue,
                             int(index));
}

void CEditorStatus::NoteUnheldColour()
{
    // Only the tools that draw in the foreground colour.
    const uint32_t drawing = ToolPencil | ToolLine | ToolFill | ToolEllipse | ToolRectangle | ToolRoundRect;
    // The eraser, text, select, move, hotspot and transparent tools are left out.
    if (!editor_ || !editor_->HasFrames() || !(editor_->ActiveTool().Bit() & drawing)) return;
    const CFrameImage* frame = CurrentFrame(*editor_);
    if (!frame) return;
    const QString text = UnheldColourNote(*frame, editor_->ForegroundColour());
    if (text.isEmpty()) return;
    note_ = text;
    emit Noted(text);
}

void CEditorStatus::Refresh()
{
    QString zoom, position, colour, frameText;
    if (editor_ && editor_->HasFrames()) {
        const CFrameImage* frame = CurrentFrame(*editor_);
        zoom = ZoomStatus(editor_->GetZoom());
        frameText = FrameStatus(frame);
        // A pointer off the canvas comes back as (-1, -1) and leaves the position and colour texts
        // empty.
        const QPoint p = editor_->ImagePointAt(pointer_, false);
        if (p != QPoint(-1, -1)) {
            position = QStringLiteral("%1, %2").arg(p.x()).arg(p.y());
            if (frame) colour = ColourStatus(*frame, p);
        }
    }
    // Every paint calls Refresh, so this check keeps Changed from firing on repaints that change
    // no text. The note is not part of the comparison.
    if (zoom == zoom_ && position == position_ && colour == colour_ && frameText == frame_) return;
    zoom_ = zoom;
    position_ = position;
    colour_ = colour;
    frame_ = frameText;
    emit Changed();
}

} // namespace vex
