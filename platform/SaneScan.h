#pragma once
// Scanned images read from a device that has been opened: one image per
// start, made of one frame (grey or colour) or three (a scanner that makes
// a pass per colour), turned into a picture of 1, 8 or 24 bits per pixel.
// A batch is one image from a flatbed, or pages from a feeder until it is
// empty, never more than a fixed number of pages nor, together, more memory
// than one image may take. What the device announces is checked against
// the image limits before anything is kept.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sane/sane.h>

#include "image/Raster.h"

namespace vex {

// What reading needs of an open device: the library's calls in the
// program, made-up devices in tests.
class ScanDevice {
public:
    virtual ~ScanDevice() = default;
    virtual SANE_Status Start() = 0;
    virtual SANE_Status GetParameters(SANE_Parameters& params) = 0;
    virtual SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length) = 0;
    virtual void Cancel() = 0;
};

// Shared between the reading thread and the window that shows it: the
// user's cancel request, and how far the current image has come (0-100).
struct ScanControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
};

struct ScanImage {
    // GOOD with a picture; otherwise what the device said, or INVAL for
    // data this program refuses (then `error` says why).
    SANE_Status status = SANE_STATUS_GOOD;
    std::string error;
    Raster image;
    // The data passed the room the caller gave (`error` says it is too large).
    bool overRoom = false;
};

// Starts the device and reads one whole image, of at most `room` bytes of
// scanned data.
ScanImage ReadScanImage(ScanDevice& device, ScanControl& control, uint64_t room = UINT64_MAX);

// The most images one Acquire keeps, whatever a feeder still holds.
inline constexpr size_t kMaxScanBatch = 100;

struct ScanBatch {
    std::vector<Raster> images;
    // What ended the batch: GOOD after a flatbed's image or at a cap (of
    // pages or of memory),
    // NO_DOCS when a feeder ran empty, else the failing status.
    SANE_Status status = SANE_STATUS_GOOD;
    std::string error;
    bool cancelled = false;
    bool capped = false;
};

// A flatbed (feeder false) gives one image; a feeder repeats until the
// device reports no documents, and any other status stops it. At most `cap`
// pages are kept, and no more pages than fit together in the memory one
// image may take (RasterMemoryLimit): the page that would pass it is dropped
// and the batch ends as capped. Cancelling
// keeps nothing. The device's scan is cancelled at the end in every case,
// which the device needs before it can start afresh.
ScanBatch RunScanBatch(ScanDevice& device, bool feeder, size_t cap, ScanControl& control);

// Whether a document-source name means a feeder ("ADF", "Automatic
// Document Feeder", "ADF Duplex").
bool IsFeederSource(std::string_view source);

} // namespace vex
