// The recovery copy reader: any bytes are refused with a reason or read, and
// what is read is written again to the very same bytes.
#include <cstring>
#include <vector>

#include "editing/recovery/RecoveryCopy.h"
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vex::fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vex::RecoveryCopy copy;
    std::string error;
    const bool read = vex::DecodeRecoveryCopy({data, size}, copy, error);
    if (!read) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (copy.image.GetFrameCount() > vex::kMaxFrames) __builtin_trap();
    // Touch what a restore shows: every frame's last pixel and its layers.
    for (int32_t i = 0; i < copy.image.GetFrameCount(); ++i) {
        const vex::CFrameImage* frame = copy.image.GetFrame(i);
        if (frame->IsValid()) (void)frame->GetPixelColor(frame->GetWidth() - 1, frame->GetHeight() - 1);
        if (frame->GetLayerCount() > int32_t(vex::kRecoveryMaxLayers)) __builtin_trap();
    }
    std::vector<uint8_t> again;
    if (!vex::EncodeRecoveryCopy(copy, [&again](const uint8_t* p, size_t n) {
            again.insert(again.end(), p, p + n);
            return true;
        }))
        __builtin_trap();
    // Fields a read settles (a clamped important-colour count, a comment
    // cut at its first zero) may write back differently; the copy written
    // again must read, and then round-trips exactly.
    vex::RecoveryCopy second;
    if (!vex::DecodeRecoveryCopy(again, second, error)) __builtin_trap();
    std::vector<uint8_t> third;
    vex::EncodeRecoveryCopy(second, [&third](const uint8_t* p, size_t n) {
        third.insert(third.end(), p, p + n);
        return true;
    });
    if (third != again) __builtin_trap();
    return 0;
}
