/*
 * Runs posted jobs one at a time, in posting order, on a single thread started by the constructor.
 */
#include "platform/SaneWorker.h"

namespace vex {

SaneWorker::SaneWorker() : thread_([this] { Loop(); }) {}

SaneWorker::~SaneWorker()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaneWorker::Post(std::function<void()> job)
{
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SaneWorker::Loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            // Jobs still queued when stopping is requested are run first, because the loop returns
            // only once the queue is empty.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace vex
