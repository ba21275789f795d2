#pragma once
// The one thread every scanner call runs on. Scanner libraries are not
// written to be called from two threads, and their calls block (device
// probing, warming up, reading), so the user-interface thread only posts
// jobs here and hears back when they are done.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vex {

class SaneWorker {
public:
    SaneWorker();
    // Runs the jobs still queued, then ends the thread.
    ~SaneWorker();
    SaneWorker(const SaneWorker&) = delete;
    SaneWorker& operator=(const SaneWorker&) = delete;

    // Jobs run one at a time in the order they were posted.
    void Post(std::function<void()> job);
    // Whether the caller is the worker thread itself.
    bool OnWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vex
