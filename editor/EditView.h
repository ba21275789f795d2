#pragma once
// The narrow face of the canvas that the edit executor works through.

#include <cstdint>

#include <QString>

#include "editing/ProgressSink.h"

namespace vex {

enum class EditAnswer { Yes, No, Cancel };

// What the executor needs of the view that shows the document: the frame
// it shows, its selection, its worker runs and its questions. The canvas
// implements it; the executor knows nothing else of the window. The image,
// its history and its modified mark are the document's, and the document
// tells every view of the changes.
class CEditView {
public:
    virtual ~CEditView() = default;
    virtual int32_t EditedFrame() const = 0;
    virtual void SetEditedFrame(int32_t index) = 0;
    virtual void CommitFloatingSelection() = 0;
    // Before the image is replaced: a running drag ends, running workers stop.
    virtual void StopDragAndWorkers() = 0;
    // Workers announce themselves here; RunProgress shows the progress
    // window for the announcements made and returns when it has closed.
    virtual ProgressSink& WorkerSink() = 0;
    virtual void RunProgress() = 0;
    virtual void Repaint() = 0;
    // A Yes / No / Cancel question with the question icon.
    virtual EditAnswer Ask(const QString& text, const QString& caption) = 0;
};

} // namespace vex
