/*
 * Runs one image operation on a thread of its own against a private frame copy. Start resets the
 * copy's escape and progress, then launches Run, which records the outcome, sets progress to 100
 * and only then raises the ended flag. The user-interface thread polls progress and ended, and
 * GetOutcome or MoveResultInto join before reading the result.
 */
#include "editing/FrameWorker.h"

#include <new>
#include <utility>

#include "image/AllocationFailures.h"

namespace vex {

std::shared_ptr<CFrameWorker> CFrameWorker::Start(CFrameImage copy, Operation op)
{
    std::shared_ptr<CFrameWorker> worker(new CFrameWorker());
    worker->copy_ = std::move(copy);
    worker->copy_.SetEscape(0);
    worker->copy_.SetProgress(0);
    try {
        // The thread holds a plain pointer: the owner joins before the worker
        // goes away, and the last owner is never the thread itself.
        worker->thread_ = std::thread(&CFrameWorker::Run, worker.get(), std::move(op));
    } catch (...) {
        // With no thread, the worker is ended and failed at once, and the destructor finds nothing
        // to join.
        worker->outcome_ = Outcome::Failed;
        worker->ended_.store(true, std::memory_order_release);
    }
    return worker;
}

std::shared_ptr<CFrameWorker> CFrameWorker::Failed()
{
    std::shared_ptr<CFrameWorker> worker(new CFrameWorker());
    worker->outcome_ = Outcome::Failed;
    worker->ended_.store(true, std::memory_order_release);
    return worker;
}

CFrameWorker::~CFrameWorker()
{
    if (thread_.joinable()) {
        Escape();
        thread_.join();
    }
}

void CFrameWorker::Run(Operation op)
{
    Outcome outcome = Outcome::Failed;
    try {
        // Kept so the result is placed again at the frame's original left and top after the
        // operation.
        const RasterRect place = copy_.GetPlacement();
        // An empty operation, or one that returns false, ends as Failed.
        if (op && op(copy_)) {
            copy_.UpdatePlacement(place.left, place.top);
            outcome = Outcome::Done;
        }
    } catch (const std::bad_alloc&) {
        NoteAllocationFailure();
        outcome = Outcome::Failed;
    } catch (...) {
        // Nothing may leave the thread: a failed operation only fails.
        outcome = Outcome::Failed;
    }
    // The outcome is written before the release store of ended, so a reader that sees IsEnded true
    // also sees the outcome.
    outcome_ = outcome;
    copy_.SetProgress(100);
    ended_.store(true, std::memory_order_release);
}

void CFrameWorker::Escape()
{
    escape_.store(true, std::memory_order_release);
    copy_.SetEscape(1);
}

void CFrameWorker::Join()
{
    if (thread_.joinable()) thread_.join();
}

CFrameWorker::Outcome CFrameWorker::GetOutcome()
{
    Join();
    // Escape outranks the recorded outcome, even when the operation returned true.
    if (IsEscapeRequested()) return Outcome::Escaped;
    return outcome_;
}

bool CFrameWorker::MoveResultInto(CFrameImage& frame)
{
    if (moved_ || GetOutcome() != Outcome::Done) return false;
    // The placement is read before the move, which leaves the copy's pixels moved-from.
    const RasterRect place = copy_.GetPlacement();
    // Only the Raster part is assigned, so the live frame keeps its template layers.
    static_cast<Raster&>(frame) = std::move(static_cast<Raster&>(copy_));
    frame.SetPlacement(place);
    moved_ = true;
    return true;
}

const CFrameImage& CFrameWorker::GetResult()
{
    Join();
    return copy_;
}

} // namespace vex
