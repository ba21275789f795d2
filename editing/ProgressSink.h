#pragma once
// Where a started worker is announced, with what it announces.

#include <cstdint>
#include <memory>

namespace vex {

class CFrameWorker;

// What a started worker announces ("Zelto.Progress"): the frame it works for
// and the worker; no worker when the frame index was invalid.
struct WorkerAnnouncement {
    int32_t frame = -1;
    std::shared_ptr<CFrameWorker> worker;
};

// Where the announcements go: the progress poller itself, or a poster of
// "Zelto.Progress" events to the editor view (editing/ProgressEvent.h).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // True when the announcement was handed over.
    virtual bool Post(WorkerAnnouncement announcement) = 0;
};

} // namespace vex
