/*
 * Runs picture making on one worker thread at a time. Request records the newest job and bumps a
 * generation count, and Start launches the pending job. The worker posts Collect back to the
 * owner's thread, which joins the worker, runs the show step, and starts again if a newer request
 * arrived meanwhile. Wait drives the same cycle synchronously.
 */
#include "editor/dialogs/LatestPicture.h"

#include <QColor>

#include "platform/UiChannel.h"
#include "image/Bridge.h"
#include "image/Raster.h"

namespace vex {

QImage CentredOnGrey(const Raster& picture, QSize area)
{
    QImage out(area, QImage::Format_RGB32);
    out.fill(QColor(128, 128, 128));
    if (!picture.IsValid()) return out;
    PaintTarget target;
    target.pixels = reinterpret_cast<uint32_t*>(out.bits());
    target.width = area.width();
    target.height = area.height();
    // The stride is counted in pixels, since RGB32 uses four bytes per pixel.
    target.stride = out.bytesPerLine() / 4;
    const int64_t w = picture.GetWidth(), h = picture.GetHeight();
    picture.Draw(target, (area.width() - w) / 2, (area.height() - h) / 2);
    return out;
}

LatestPicture::LatestPicture(QObject* owner) : channel_(new UiChannel(owner)) {}

LatestPicture::~LatestPicture()
{
    if (worker_.joinable()) worker_.join();
}

void LatestPicture::Request(Make make)
{
    pending_ = std::move(make);
    ++generation_;
    // While a worker is running, the job only waits as pending_ and Collect starts it later. For
    // example, requests B and C made during job A leave only C to run.
    if (!worker_.joinable()) Start();
}

void LatestPicture::Start()
{
    runningGeneration_ = generation_;
    made_ = std::make_shared<Made>();
    worker_ = std::thread([make = pending_, hook = hook_, made = made_, channel = channel_,
                           generation = runningGeneration_, target = this] {
        if (hook) hook();
        made->show = make();
        channel->Post([target, generation] { target->Collect(generation); });
    });
}

void LatestPicture::Collect(uint64_t generation)
{
    // A wake-up of a picture already taken (by Wait) is stale.
    if (!worker_.joinable() || generation != runningGeneration_) return;
    worker_.join();
    const std::shared_ptr<Made> made = std::move(made_);
    shownGeneration_ = generation;
    if (made->show) made->show();
    // The pending request, if one was asked for meanwhile, runs now, once.
    if (generation_ != shownGeneration_) Start();
}

void LatestPicture::Wait()
{
    while (Requested() && shownGeneration_ != generation_) {
        if (!worker_.joinable()) Start();
        Collect(runningGeneration_);
    }
}

} // namespace vex
