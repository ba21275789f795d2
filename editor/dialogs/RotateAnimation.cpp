/*
 * Builds the frame list for rotating as an animation. BuildRotateAnimation first plans each new
 * entry as a source frame and a turn, then sums an upper bound of the bytes the turned copies need
 * and refuses when that passes the memory cap, and only then rotates copies into a copy of the
 * list emptied of its frames. CentreAll optionally grows every frame to the largest width and
 * height in the list, filled from the reference frame's top-left pixel.
 */
#include "editor/dialogs/RotateAnimation.h"

#include <algorithm>
#include <cmath>

#include "image/Limits.h"
#include "processing/Geometry.h"

namespace vex {
namespace {

constexpr uint32_t kAnimationDelay = 10;
constexpr double kFullTurn = 360;

// An upper bound of the bytes a turned copy of `frame` takes (four bytes a
// pixel, the turned bounding box with its two-pixel seam).
uint64_t TurnedBytes(const Raster& frame, double angle)
{
    // acos(0) is pi / 2, so this turns degrees into radians.
    const double a = angle * std::acos(0.0) / 90;
    const double w = frame.GetWidth(), h = frame.GetHeight();
    // Example: a 100x50 frame at 90 degrees gives about 53 by 103, so 53 * 103 * 4 = 21836 bytes.
    const double tw = std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)) + 3;
    const double th = std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a)) + 3;
    return static_cast<uint64_t>(tw * th * 4);
}

std::optional<CFrameImage> Turned(const CFrameImage& source, double angle)
{
    CFrameImage copy(source);
    if (!Rotate(copy, static_cast<float>(angle))) return std::nullopt;
    copy.SetFrameDelay(kAnimationDelay);
    copy.UpdatePlacement(0, 0);
    return copy;
}

bool CentreAll(CEditableImage& frames, const CFrameImage& reference)
{
    int32_t width = 0, height = 0;
    for (int32_t i = 0; i < frames.GetFrameCount(); ++i) {
        int32_t w = 0, h = 0;
        frames.GetFrameSize(i, w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    }
    // The fill is the reference frame's top-left pixel (rows count from the bottom).
    const int64_t top = int64_t{reference.GetHeight()} - 1;
    const RgbQuad colour = reference.GetPixelColor(0, top);
    const uint8_t alpha = reference.AlphaIsValid() ? reference.AlphaGet(0, top) : 255;
    const uint8_t index = reference.GetNumColors() ? reference.GetPixelIndex(0, top) : 0;
    for (int32_t i = 0; i < frames.GetFrameCount(); ++i) {
        CFrameImage* f = frames.GetFrame(i);
        if (!f || !ExpandCanvas(*f, width, height, colour, alpha, index)) return false;
        f->UpdatePlacement(0, 0);
    }
    return true;
}

} // namespace

RotateAnimationResult BuildRotateAnimation(const CEditableImage& image, const RotateAnimationRequest& r)
{
    RotateAnimationResult result;
    const int32_t count = image.GetFrameCount();
    if (count < 1) return result;
    const double angle = r.angle;
    int64_t n = std::max<int64_t>(r.count, 1);
    const int32_t c = std::clamp(r.current, 0, count - 1);
    // The list may not pass the frame-count limit.
    n = std::min<int64_t>(n, r.onlySelected ? kMaxFrames - count : kMaxFrames - 1);
    if (n < 1) {
        result.refusal = "The image already holds as many frames as it can.";
        return result;
    }
    // Example: 90 degrees in 3 steps gives a step of 30.
    const double step = n > 1 ? angle / double(n) : angle;
    const int64_t end = n;
    // For a full turn the last step would repeat the unturned picture, so one step is dropped when
    // n > 1; end keeps the count from before the drop, and the all-frames plan runs up to end.
    if (angle == kFullTurn && n > 1) --n;

    CEditableImage source(image);
    if (CFrameImage* first = source.GetFrame(0)) first->SetFrameDelay(kAnimationDelay);

    // (source frame, turn) of every entry of the new list.
    struct Entry {
        int32_t frame;
        double turn;
        bool rotate;
    };
    std::vector<Entry> plan;
    if (r.onlySelected) {
        for (int32_t i = 0; i <= c; ++i) plan.push_back({i, 0, false});
        // Example: 90 degrees, 3 steps, selected frame 1: frames 0 and 1 unturned, then frame 1 at
        // 30, 60 and 90, then the frames after it.
        for (int64_t i = 1; i <= n; ++i) plan.push_back({c, double(i) * step, true});
        for (int32_t i = c + 1; i < count; ++i) plan.push_back({i, 0, false});
    } else {
        const double ratio = double(count) / double(n);
        for (int64_t i = 0; i <= end; ++i) {
            // Source frames are spread over the steps: with 6 frames and n = 3, the ratio 2 picks
            // frames 0, 2, 4 and then 5, as 6 is held at the last frame.
            const int32_t s = int32_t(std::min<double>(std::trunc(double(i) * ratio), count - 1));
            plan.push_back({s, double(i) * step, true});
        }
    }
    // The sum is checked before anything is rotated; frames that are missing or invalid add
    // nothing.
    uint64_t bytes = 0;
    for (const Entry& e : plan) {
        const CFrameImage* f = source.ReadFrame(e.frame);
        if (f && f->IsValid()) bytes += TurnedBytes(*f, e.rotate ? e.turn : 0);
        if (bytes > r.memoryCap) {
            result.refusal = "The animation would need more memory than the editor allows.";
            return result;
        }
    }

    CEditableImage frames(source);
    frames.RemoveRange(0, count);
    for (const Entry& e : plan) {
        const CFrameImage* f = source.ReadFrame(e.frame);
        // A missing frame ends with no frames and an empty refusal.
        if (!f) return result;
        if (!e.rotate) {
            frames.Insert(frames.GetFrameCount(), *f);
            continue;
        }
        // An invalid frame is kept as it is rather than rotated.
        std::optional<CFrameImage> turned = f->IsValid() ? Turned(*f, e.turn) : std::optional<CFrameImage>(*f);
        if (!turned) {
            result.refusal = "A frame could not be rotated.";
            return result;
        }
        frames.Insert(frames.GetFrameCount(), *turned);
    }
    const CFrameImage* reference = source.ReadFrame(c);
    if (r.centre && reference && reference->IsValid() && !CentreAll(frames, *reference)) {
        result.refusal = "The frames could not be centred.";
        return result;
    }
    result.frames = std::move(frames);
    return result;
}

} // namespace vex
