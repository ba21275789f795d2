#pragma once
// What the editor canvas tells its rulers: whether they show, and every
// scroll, zoom and pointer change; and what a ruler asks of the pane set it
// sits in. The ruler pane set implements it; the canvas and the rulers know
// nothing more of it.

#include <QWidget>

namespace vex {

class CRulerTarget {
public:
    virtual ~CRulerTarget() = default;
    // `remember`: the choice stays when the rulers step aside below zoom 1.
    virtual void ShowRulers(bool show, bool remember) = 0;
    // kind 1 vertical scroll, 2 horizontal scroll, 3 pointer move.
    virtual void UpdateRulers(int kind, int scrollX, int scrollY, bool repaint, int pointerX, int pointerY,
                              int canvasWidth, int canvasHeight, float zoom) = 0;
    // A click on a ruler hands the keyboard back to the canvas.
    virtual void ActivateEditor() = 0;
    // How much narrower and lower the editor gets once the zoom reaches 1
    // again: the rulers' room while they stand aside and will come back.
    virtual int RoomAtZoomOne() const = 0;
};

// Hands the keyboard back to the editor of the pane set `w` sits in.
inline void ActivateRulerTarget(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* target = dynamic_cast<CRulerTarget*>(p)) {
            target->ActivateEditor();
            return;
        }
    }
}

} // namespace vex
