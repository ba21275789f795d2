/*
 * Feeds any bytes to two Xcursor readers and traps on a broken rule. ParseXcursor must fail with a
 * message, or give images with nonzero sides and hotspots not past the edges. Each image must hold
 * exactly width×height pixels, and the pixel bytes together may not exceed the input. Parsed files
 * whose hotspots all lie strictly inside must serialise again. ReadFrames over the same bytes must
 * fail with an error or give valid, nonempty frames whose last pixel can be read.
 */
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "image/files/FrameReader.h"
#include "image/codecs/icon/XcursorFile.h"
#include "image/MemoryStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vex::fuzz::Init();
    return 0;
}

// The Xcursor reader as plain data and as frames. What it accepts must be
// consistent, take no more pixels than the file holds, and write out again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vex::XcursorFile file;
    std::string error;
    if (!vex::ParseXcursor(data, size, file, error)) {
        if (error.empty()) __builtin_trap();
    } else {
        uint64_t pixelBytes = 0;
        for (const auto& img : file.images) {
            // A hotspot equal to the side passes here; strictly inside is checked separately
            // below.
            if (img.width == 0 || img.height == 0 || img.xhot > img.width || img.yhot > img.height) __builtin_trap();
            // The product is taken in 64 bits, so width×height cannot wrap.
            if (img.pixels.size() != uint64_t{img.width} * img.height) __builtin_trap();
            // Four bytes a pixel: two 16×16 images need 2048 bytes of input.
            pixelBytes += img.pixels.size() * 4;
        }
        if (pixelBytes > size) __builtin_trap();
        bool hotspotsInside = true;
        for (const auto& img : file.images) hotspotsInside &= img.xhot < img.width && img.yhot < img.height;
        std::vector<uint8_t> again;
        // Writing out is required only when every hotspot lies strictly inside.
        if (hotspotsInside && !vex::SerializeXcursor(file, again, error)) __builtin_trap();
    }

    vex::MemoryStream stream(data, size);
    vex::FrameList list;
    // The frame reader runs on the same bytes whether or not ParseXcursor accepted them.
    if (vex::ReadFrames(stream, vex::TypeXcur, list)) {
        for (const auto& frame : list.frames) {
            if (!frame.IsValid() || frame.GetWidth() == 0 || frame.GetHeight() == 0) __builtin_trap();
            (void)frame.GetPixelColor(frame.GetWidth() - 1, frame.GetHeight() - 1);
        }
    } else if (list.error.empty()) {
        // A refusal must come with a reason.
        __builtin_trap();
    }
    return 0;
}
