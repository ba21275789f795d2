#pragma once
// The progress message (kMsgProgress) as a Qt event: a started worker
// announces itself to the editor view by posting this event; the view hands
// the announcement to its progress dialog's poller. Event types are registered
// once per name, so every part of the program that asks for that name gets the
// same type.

#include <QEvent>

#include "editing/FrameWorker.h"
#include "editing/ProgressSink.h"
#include "platform/RegisteredEventType.h"

namespace vex {

inline constexpr const char* kProgressMessageName = kMsgProgress;

class CProgressEvent : public QEvent {
public:
    explicit CProgressEvent(WorkerAnnouncement announcement);
    ~CProgressEvent() override;

    // The type registered under kProgressMessageName.
    static QEvent::Type ProgressType();
    const WorkerAnnouncement& GetAnnouncement() const { return announcement_; }

private:
    WorkerAnnouncement announcement_;
};

} // namespace vex
