// Playing the frames of an animation on a timer.

#include "editor/IconView.h"

#include <unordered_set>

#include "image/FormatTable.h"

namespace vex {

int PlaybackInterval(uint32_t frameDelay)
{
    const uint64_t ms = uint64_t{frameDelay} * 16;
    if (ms == 0) return 320;
    return ms > uint64_t{INT32_MAX} ? INT32_MAX : int(ms);
}

namespace {

// Xcursor frames keep their delays in milliseconds, exactly as the file has them.
int PlaybackIntervalMs(uint32_t ms)
{
    if (ms == 0) return PlaybackInterval(0);
    return ms > uint32_t{INT32_MAX} ? INT32_MAX : int(ms);
}

uint32_t NominalSizeOf(const CEditableImage& image, int index)
{
    const CFrameImage* frame = image.GetFrame(index);
    return frame ? frame->GetNominalSize() : 0;
}

// A file whose sizes play each on its own (an X cursor) holds the frames of
// every size one after the other: it plays the frames of the size shown,
// never steps from one size to the next.
int NextFrameOfSize(const CEditableImage& image, int current)
{
    const int count = image.GetFrameCount();
    const uint32_t size = NominalSizeOf(image, current);
    for (int step = 1; step <= count; ++step) {
        const int next = (current + step) % count;
        if (NominalSizeOf(image, next) == size) return next;
    }
    return current;
}

bool SomeSizeRepeats(const CEditableImage& image)
{
    std::unordered_set<uint32_t> sizes;
    const int count = image.GetFrameCount();
    for (int i = 0; i < count; ++i)
        if (!sizes.insert(NominalSizeOf(image, i)).second) return true;
    return false;
}

} // namespace

bool CIconView::IsAnimated() const
{
    if (image_.IsAnimated()) return true;
    switch (PlayOf(GetFileType())) {
    case FramePlay::EachSize: return SomeSizeRepeats(image_);
    case FramePlay::InTurn: return image_.GetFrameCount() >= 2;
    case FramePlay::Never: break;
    }
    return false;
}

void CIconView::RestartTimer()
{
    timer_.stop();
    const uint32_t delay = image_.GetFrameDelay(currentFrame_);
    timer_.start(FrameDelayIsMilliseconds(GetFileType()) ? PlaybackIntervalMs(delay) : PlaybackInterval(delay));
}

void CIconView::PlayAnimation()
{
    if (!IsAnimated()) return;
    if (currentFrame_ >= image_.GetFrameCount() || currentFrame_ < 0) currentFrame_ = 0;
    RestartTimer();
    viewport()->update();
}

void CIconView::OnAnimationTick()
{
    if (!IsAnimated()) {
        timer_.stop();
        return;
    }
    EndSelection();
    if (PlayOf(GetFileType()) == FramePlay::EachSize && image_.IsValidIndex(currentFrame_)) {
        currentFrame_ = NextFrameOfSize(image_, currentFrame_);
    } else {
        ++currentFrame_;
        if (currentFrame_ >= image_.GetFrameCount() || currentFrame_ < 0) currentFrame_ = 0;
    }
    RestartTimer();
    AfterFrameChange();
}

void CIconView::PauseAnimation()
{
    timer_.stop();
    viewport()->update();
}

void CIconView::StopAnimation()
{
    timer_.stop();
    if (currentFrame_ != 0) EndSelection();
    currentFrame_ = 0;
    AfterFrameChange();
}

void CIconView::StepFrame(int delta)
{
    PauseAnimation();
    const int32_t count = image_.GetFrameCount();
    if (count == 0) return;
    EndSelection();
    currentFrame_ += delta;
    if (currentFrame_ < 0) currentFrame_ = count - 1;
    else if (currentFrame_ >= count) currentFrame_ = 0;
    AfterFrameChange();
}

void CIconView::SelectFrame(int32_t index)
{
    if (index < 0 || index >= image_.GetFrameCount()) return;
    PauseAnimation();
    if (index == currentFrame_) return;
    EndSelection();
    currentFrame_ = index;
    AfterFrameChange();
}

void CIconView::AfterFrameChange()
{
    // A frame of another size gets a canvas of its size, centred; the frames
    // of an animation share theirs, so playback skips the refit. The rulers,
    // pages and bars hear of the change through the signal.
    // A picture of its own is fitted again while the fit is wanted.
    if (!IsAnimated()) {
        if (autoFit_) fittedFor_ = QSize(-1, -1);
        UpdateScrollSizes();
    }
    viewport()->update();
    emit CurrentFrameChanged(currentFrame_);
}

} // namespace vex
