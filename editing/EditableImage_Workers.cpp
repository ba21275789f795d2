// The worker operations of the editable image: each start copies the frame
// and the operation for a thread of its own and announces the worker.

#include <algorithm>
#include <utility>
#include <vector>

#include "editing/EditableImage.h"
#include "editing/FrameWorker.h"
#include "editing/ProgressSink.h"
#include "processing/OperationTable.h"

namespace vex {

bool CEditableImage::RunFrameOperation(int32_t index, std::function<bool(CFrameImage&)> operation, ProgressSink& sink)
{
    WorkerAnnouncement announcement;
    announcement.frame = index;
    if (const CFrameImage* live = ReadFrame(index)) {
        // The copy leaves the template layers behind: no operation uses them
        // and the live frame keeps its own.
        CFrameImage copy;
        copy.Place(*live, 0, 0);
        copy.SetPlacement(live->GetPlacement());
        if (live->IsValid() && !copy.IsValid()) announcement.worker = CFrameWorker::Failed();
        else announcement.worker = CFrameWorker::Start(std::move(copy), std::move(operation));
    }
    return sink.Post(std::move(announcement));
}

bool CEditableImage::SetPalette(int32_t index, const RgbQuad* entries, int32_t count, ProgressSink& sink)
{
    const int32_t n = entries ? std::clamp<int32_t>(count, 0, kPaletteEntriesMax) : 0;
    std::vector<proc::ParamValue> args(1);
    args[0].colours.assign(entries, entries + n);
    const proc::OperationSpec* op = proc::FindOperation("SetPalette");
    return RunFrameOperation(
        index, [op, args = std::move(args)](CFrameImage& frame) { return op && op->run(frame, args); }, sink);
}

} // namespace vex
