// A scanner that sends whatever the input says: announcements, statuses
// and data. Reading must refuse what breaks the rules with a reason and
// keep every picture it makes whole.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "fuzz/FuzzHarness.h"
#include "platform/SaneScan.h"

namespace {

class ScriptedDevice : public vex::ScanDevice {
public:
    ScriptedDevice(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

    SANE_Status Start() override
    {
        if (at_ == end_) return SANE_STATUS_NO_DOCS;
        // Every failing status but INVAL, which stands for refused data.
        static constexpr SANE_Status kFailures[] = {
            SANE_STATUS_UNSUPPORTED, SANE_STATUS_CANCELLED,  SANE_STATUS_DEVICE_BUSY, SANE_STATUS_EOF,
            SANE_STATUS_JAMMED,      SANE_STATUS_NO_DOCS,    SANE_STATUS_COVER_OPEN,  SANE_STATUS_IO_ERROR,
            SANE_STATUS_NO_MEM,      SANE_STATUS_ACCESS_DENIED};
        const uint8_t b = Next();
        return b % 8 == 0 ? kFailures[(b / 8) % std::size(kFailures)] : SANE_STATUS_GOOD;
    }
    SANE_Status GetParameters(SANE_Parameters& p) override
    {
        // Frame kinds past the enumeration (compressed, infrared) arrive as
        // plain numbers, as from a real backend.
        const int format = Next() % 20;
        std::memcpy(&p.format, &format, sizeof format);
        p.last_frame = Next() & 1;
        p.bytes_per_line = Next16();
        p.pixels_per_line = Next16();
        p.lines = int16_t(Next16());
        p.depth = Next() % 17;
        return SANE_STATUS_GOOD;
    }
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length) override
    {
        length = 0;
        if (at_ == end_) return SANE_STATUS_EOF;
        const uint8_t b = Next();
        if (b == 0xFF) return SANE_STATUS_EOF;
        if (b == 0xFE) return SANE_STATUS_IO_ERROR;
        // 0xFD claims more than the buffer holds.
        if (b == 0xFD) {
            length = maxLength + 1;
            return SANE_STATUS_GOOD;
        }
        const size_t n = std::min({size_t(b) * 16, size_t(maxLength), size_t(end_ - at_)});
        std::memcpy(data, at_, n);
        at_ += n;
        length = SANE_Int(n);
        return SANE_STATUS_GOOD;
    }
    void Cancel() override { ++cancels; }

    uint8_t Next() { return at_ == end_ ? 0 : *at_++; }
    int Next16() { return Next() | Next() << 8; }

    int cancels = 0;

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vex::fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptedDevice device(data, size);
    const uint8_t setup = device.Next();
    const bool feeder = setup & 1;
    const size_t cap = 1 + (setup >> 1) % 4;
    vex::ScanControl control;
    const vex::ScanBatch batch = vex::RunScanBatch(device, feeder, cap, control);
    if (device.cancels != 1 || batch.images.size() > cap || (!feeder && batch.images.size() > 1)) __builtin_trap();
    // Refused data always says why.
    if (batch.status == SANE_STATUS_INVAL && batch.error.empty()) __builtin_trap();
    for (const vex::Raster& image : batch.images) {
        if (!image.IsValid() || image.GetWidth() == 0 || image.GetHeight() == 0) __builtin_trap();
        (void)image.GetPixelColor(image.GetWidth() - 1, image.GetHeight() - 1);
    }
    return 0;
}
