#pragma once
// Makes a preview's picture on one worker thread. A request asked for while
// one is being made becomes the one pending request (replacing an older
// pending one) and starts when the running one has arrived: the window never
// waits on the preview, the preview never waits on itself, and at most one
// thread runs. Arrivals reach the owner's thread through a UiChannel.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <QImage>
#include <QSize>

class QObject;

namespace vex {

class Raster;
class UiChannel;

// A picture as a preview area shows it: centred on the area's grey.
QImage CentredOnGrey(const Raster& picture, QSize area);

class LatestPicture {
public:
    // Runs on the worker thread and makes the picture; what it returns runs
    // on the owner's thread when the picture arrives (to show it).
    using Make = std::function<std::function<void()>()>;

    // The channel is made a child of `owner`, so a wake-up still queued when
    // the owner goes is dropped with it.
    explicit LatestPicture(QObject* owner);
    ~LatestPicture();
    LatestPicture(const LatestPicture&) = delete;
    LatestPicture& operator=(const LatestPicture&) = delete;

    void Request(Make make);
    // Waits until the latest request has arrived and been shown.
    void Wait();
    bool Requested() const { return generation_ != 0; }
    // Called on the worker thread before each picture is made; tests use it
    // to hold a picture while they ask for more.
    void SetWorkerHook(std::function<void()> hook) { hook_ = std::move(hook); }

private:
    // What a worker hands over; read only after the worker has been joined.
    struct Made {
        std::function<void()> show;
    };

    void Start();
    // On the owner's thread: the worker of `generation` has finished.
    void Collect(uint64_t generation);

    UiChannel* channel_ = nullptr;
    Make pending_;
    uint64_t generation_ = 0;        // the latest request asked for
    uint64_t runningGeneration_ = 0; // the request the worker makes
    uint64_t shownGeneration_ = 0;
    std::thread worker_;
    std::shared_ptr<Made> made_;
    std::function<void()> hook_;
};

} // namespace vex
