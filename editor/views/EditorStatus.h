#pragma once
// What the status bar says about the active editor: the zoom, the pixel
// under the pointer with its colour (nothing while the pointer is off the
// canvas), and the current frame's size and depth.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

namespace vex {

class CIconView;
class CFrameImage;

// "Zoom 400%".
QString ZoomStatus(float zoom);
// "96 x 96, 32 bpp"; empty without a frame.
QString FrameStatus(const CFrameImage* frame);
// The colour of the frame's pixel at a canvas point (counted from the
// canvas's top-left corner) with its opacity: "RGBA(r, g, b, a)", a from the
// alpha plane, 0 on the transparent index or key colour, else 255; and
// " index i" for paletted frames. Empty where the frame has no pixel.
QString ColourStatus(const CFrameImage& frame, QPoint canvasPoint);
// What the status bar notes when a colour is drawn on a paletted frame that
// lacks it (the nearest entry is drawn); empty when the frame holds it or
// has no palette.
QString UnheldColourNote(const CFrameImage& frame, uint32_t colour);

class CEditorStatus : public QObject {
    Q_OBJECT
public:
    explicit CEditorStatus(QObject* parent = nullptr);

    // Follows `editor` (none: every text empty).
    void Watch(CIconView* editor);
    CIconView* Editor() const;

    QString ZoomText() const { return zoom_; }
    QString PositionText() const { return position_; }
    QString ColourText() const { return colour_; }
    QString FrameText() const { return frame_; }
    // The last passing note: a press of a drawing tool with a colour the
    // current frame's palette lacks.
    QString NoteText() const { return note_; }

    // Reads every text again from the editor and the last pointer position.
    void Refresh();

signals:
    void Changed();
    void Noted(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NoteUnheldColour();

    QPointer<CIconView> editor_;
    QPointer<QObject> viewport_;
    QMetaObject::Connection document_;
    QPoint pointer_{-1, -1};
    QString zoom_, position_, colour_, frame_, note_;
};

} // namespace vex
