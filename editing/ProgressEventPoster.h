#pragma once
// The progress sink of the editor view: worker announcements become
// progress events posted to the view.

#include <QPointer>

#include "editing/ProgressSink.h"

class QObject;

namespace vex {

// Posts each announcement as a CProgressEvent to the receiver (the editor
// view); nothing is posted once the receiver is gone.
class CProgressEventPoster : public ProgressSink {
public:
    explicit CProgressEventPoster(QObject* receiver);
    bool Post(WorkerAnnouncement announcement) override;

private:
    QPointer<QObject> receiver_;
};

} // namespace vex
