// Scanned images from made-up devices: every kind of frame a scanner sends
// becomes the expected picture, announcements and data that break the rules
// or the limits are refused with a reason, and a batch is one flatbed image
// or feeder pages until the feeder is empty, within the cap, with the scan
// cancelled at its end.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <new>

#include "image/Limits.h"
#include "platform/SaneScan.h"

namespace vex {
namespace {

// A frame as a device sends it: its announcement and its bytes.
struct FakeFrame {
    // The announcement the reader gets from GetParameters; value-initialised, so a frame built by
    // hand has zero in every field it does not set.
    SANE_Parameters params{};
    std::vector<uint8_t> data;
};

// A device that plays back images (each a list of frames) and then ends
// with `end` at the next start. Reads hand out at most `chunk` bytes.
class FakeDevice : public ScanDevice {
public:
    // Each entry is one image; Start takes the front one only once every frame of the image before
    // it has been played.
    std::deque<std::vector<FakeFrame>> images;
    // What Start returns once no images are left: the default reports an empty feeder, and a test
    // can set another status such as a jam.
    SANE_Status end = SANE_STATUS_NO_DOCS;
    // Upper bound on the bytes one Read hands out, however much room the caller offers; a small
    // chunk spreads a page over many reads.
    size_t chunk = 1000;
    // Called before every read; may change the status of that read.
    std::function<SANE_Status()> beforeRead;
    // A read that claims more bytes than it was given room for.
    bool overlong = false;
    // Counts every call to Start, including the final one that returns `end`, so during the reads
    // of page n it equals n.
    int starts = 0;
    // Counts calls to Cancel; the batch tests expect exactly one per run.
    int cancels = 0;

    SANE_Status Start() override
    {
        ++starts;
        // The current image is finished (or none is loaded, or Cancel emptied it) when frame_ has
        // reached its size; otherwise the next pass of the same image continues. For a three-pass
        // image, the first EOF moves frame_ to 1, so the next Start stays on that image.
        if (frame_ >= current_.size()) {
            if (images.empty()) return end;
            current_ = std::move(images.front());
            images.pop_front();
            frame_ = 0;
        }
        // Every frame is read from its first byte again.
        at_ = 0;
        return SANE_STATUS_GOOD;
    }
    SANE_Status GetParameters(SANE_Parameters& p) override
    {
        // Only meaningful after a Start that returned good, since it indexes the frame Start
        // chose.
        p = current_[frame_].params;
        return SANE_STATUS_GOOD;
    }
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length) override
    {
        // Zeroed first so every early return reports no bytes.
        length = 0;
        // Runs before the end-of-data check, so it also fires on the read that ends a frame; a
        // hook may change the status or throw.
        if (beforeRead) {
            const SANE_Status status = beforeRead();
            if (status != SANE_STATUS_GOOD) return status;
        }
        const std::vector<uint8_t>& bytes = current_[frame_].data;
        if (at_ >= bytes.size()) {
            // Moving to the next frame here is what lets the following Start pick up the next pass
            // or the next image.
            ++frame_;
            return SANE_STATUS_EOF;
        }
        if (overlong) {
            // Claims one byte more than the buffer holds without writing anything, so the reader
            // has to check the length it is told.
            length = maxLength + 1;
            return SANE_STATUS_GOOD;
        }
        // For example chunk 100, room 4096 and 1200 bytes with 1100 already sent gives 100; the
        // last piece of a frame is whatever remains.
        const size_t n = std::min({chunk, size_t(maxLength), bytes.size() - at_});
        std::memcpy(data, bytes.data() + at_, n);
        at_ += n;
        length = SANE_Int(n);
        return SANE_STATUS_GOOD;
    }
    void Cancel() override
    {
        ++cancels;
        // Emptying the current image makes the next Start load a fresh one, since frame_ 0 is then
        // not below size 0.
        current_.clear();
        frame_ = 0;
    }

private:
    // Frames of the image being played, in the order the device sends them.
    std::vector<FakeFrame> current_;
    size_t frame_ = 0;
    // Byte offset reached within the current frame's data.
    size_t at_ = 0;
};

// The test picture: colour of pixel (x, y) counted from the top.
uint8_t Red(uint32_t x, uint32_t y) { return uint8_t(x * 16 + y); }
// The uint8_t cast wraps: at (12, 6) this gives 255 - 96 - 18 = 141, and larger values fold modulo
// 256.
uint8_t Green(uint32_t x, uint32_t y) { return uint8_t(255 - x * 8 - y * 3); }
uint8_t Blue(uint32_t x, uint32_t y) { return uint8_t((x ^ y) * 20); }
// (0, 0) is dark and (1, 0) is light; the line art test depends on this.
bool Dark(uint32_t x, uint32_t y) { return (x + 2 * y) % 3 == 0; }

// One frame of `format` and `depth` holding the channel(s) of the test
// picture; `pad` bytes of rubbish end every line.
FakeFrame MakeFrame(SANE_Frame format, int depth, uint32_t w, uint32_t h, uint32_t pad = 0, bool last = true)
{
    // Interleaved colour carries three samples per pixel; grey and single-colour passes carry one.
    const int channels = format == SANE_FRAME_RGB ? 3 : 1;
    // Bits per line rounded up to whole bytes, plus padding: 13 one-bit pixels need 2 bytes, so
    // with pad 3 a line is 5 bytes; 13 sixteen-bit RGB pixels need 78.
    const uint32_t bpl = (w * channels * depth + 7) / 8 + pad;
    FakeFrame f;
    // Fields in the order of SANE_Parameters: format, last frame, bytes per line, pixels per line,
    // lines, depth. Only the final pass of a multi-pass image is marked last.
    f.params = {format, last ? SANE_TRUE : SANE_FALSE, SANE_Int(bpl), SANE_Int(w), SANE_Int(h), depth};
    // Filler makes the padding and any byte not written visibly rubbish, so a reader that copies
    // padding into pixels fails the comparison.
    f.data.assign(size_t(bpl) * h, 0xA5);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = f.data.data() + size_t(y) * bpl;
        // One-bit samples are ORed in, so the data part of the line starts at zero while the
        // padding keeps its filler.
        if (depth == 1) std::memset(row, 0, bpl - pad);
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The colour frame constants are consecutive in SANE, so c = 0, 1, 2 picks red,
                // green, blue.
                const SANE_Frame band = format == SANE_FRAME_RGB ? SANE_Frame(SANE_FRAME_RED + c) : format;
                uint8_t v = band == SANE_FRAME_RED ? Red(x, y) : band == SANE_FRAME_GREEN ? Green(x, y)
                          : band == SANE_FRAME_BLUE ? Blue(x, y) : uint8_t(Dark(x, y) ? 0 : 200);
                // Index of this sample within the line, counted in samples rather than bytes.
                const size_t i = size_t(x) * channels + c;
                if (depth == 8) {
                    row[i] = v;
                } else if (depth == 16) {
                    // The high byte is the 8-bit value and the low byte a constant 0x7F, so a
                    // reader must keep the high byte; v = 200 becomes 0xC87F, stored in host byte
                    // order.
                    const uint16_t wide = uint16_t(v << 8 | 0x7F);
                    std::memcpy(row + 2 * i, &wide, 2);
                } else {
                    // Grey line art: a set bit is black. Colour: a set bit is full intensity.
                    const bool set = format == SANE_FRAME_GRAY ? Dark(x, y) : v >= 128;
                    // Bits are packed from the most significant end: sample 10 falls in byte 1
                    // under mask 0x20.
                    if (set) row[i >> 3] |= uint8_t(0x80 >> (i & 7));
                }
            }
        }
    }
    return f;
}

// The colour a reader should produce for pixel (x, y) from the top, with the values in blue,
// green, red order and the fourth byte zero.
RgbQuad Expected(SANE_Frame format, int depth, uint32_t x, uint32_t y)
{
    if (format == SANE_FRAME_GRAY) {
        // One-bit grey becomes pure black and white, while deeper grey keeps the 0 and 200 written
        // by MakeFrame.
        const uint8_t v = depth == 1 ? (Dark(x, y) ? 0 : 255) : (Dark(x, y) ? 0 : 200);
        return {v, v, v, 0};
    }
    // One-bit colour channels are all or nothing at the same 128 threshold MakeFrame uses.
    auto level = [depth](uint8_t v) { return depth == 1 ? uint8_t(v >= 128 ? 255 : 0) : v; };
    return {level(Blue(x, y)), level(Green(x, y)), level(Red(x, y)), 0};
}

struct KindCase {
    const char* name;
    std::vector<SANE_Frame> frames;
    int depth;
    uint32_t pad;
    // Bits per pixel expected of the result: line art stays 1, any grey depth becomes 8, any
    // colour becomes 24.
    uint16_t bpp;
};

TEST(ScanImageTest, EveryKindOfFrameBecomesThePicture)
{
    const KindCase cases[] = {
        {"line art", {SANE_FRAME_GRAY}, 1, 0, 1},
        {"line art, padded lines", {SANE_FRAME_GRAY}, 1, 3, 1},
        {"grey", {SANE_FRAME_GRAY}, 8, 0, 8},
        {"16-bit grey", {SANE_FRAME_GRAY}, 16, 2, 8},
        {"colour", {SANE_FRAME_RGB}, 8, 0, 24},
        {"16-bit colour", {SANE_FRAME_RGB}, 16, 0, 24},
        {"1-bit colour", {SANE_FRAME_RGB}, 1, 1, 24},
        {"a pass per colour", {SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE}, 8, 0, 24},
        {"a pass per colour, blue first", {SANE_FRAME_BLUE, SANE_FRAME_RED, SANE_FRAME_GREEN}, 16, 0, 24},
    };
    // A width that is not a multiple of 8 makes one-bit lines end in the middle of a byte.
    constexpr uint32_t w = 13, h = 7;
    for (const KindCase& c : cases) {
        FakeDevice device;
        std::vector<FakeFrame> frames;
        for (size_t i = 0; i < c.frames.size(); ++i)
            frames.push_back(MakeFrame(c.frames[i], c.depth, w, h, c.pad, i + 1 == c.frames.size()));
        device.images.push_back(frames);
        ScanControl control;
        const ScanImage got = ReadScanImage(device, control);
        ASSERT_EQ(got.status, SANE_STATUS_GOOD) << c.name << ": " << got.error;
        EXPECT_EQ(control.progress.load(), 100) << c.name;
        ASSERT_EQ(got.image.GetWidth(), w) << c.name;
        ASSERT_EQ(got.image.GetHeight(), h) << c.name;
        EXPECT_EQ(got.image.GetBpp(), c.bpp) << c.name;
        // Multi-pass cases are checked against the interleaved colour picture.
        const SANE_Frame kind = c.frames[0] == SANE_FRAME_GRAY ? SANE_FRAME_GRAY : SANE_FRAME_RGB;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // The image stores rows bottom-up, so row y from the top is row h - 1 - y.
                const RgbQuad have = got.image.GetPixelColor(x, h - 1 - y);
                const RgbQuad want = Expected(kind, c.depth, x, y);
                ASSERT_EQ(have, want) << c.name << " at (" << x << ", " << y << "): have " << int(have.red) << ","
                                      << int(have.green) << "," << int(have.blue) << " want " << int(want.red) << ","
                                      << int(want.green) << "," << int(want.blue);
            }
        }
    }
}

TEST(ScanImageTest, LineArtKeepsBlackAsIndexZero)
{
    FakeDevice device;
    device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 1, 9, 2)});
    ScanControl control;
    const ScanImage got = ReadScanImage(device, control);
    ASSERT_EQ(got.status, SANE_STATUS_GOOD);
    // (0, 0) from the top is stored in row 1 of this two-row image; index 0 there is dark and
    // index 1 light.
    EXPECT_EQ(got.image.GetPixelIndex(0, 1), 0) << "(0, 0) is dark";
    EXPECT_EQ(got.image.GetPixelIndex(1, 1), 1) << "(1, 0) is light";
    EXPECT_EQ(got.image.GetPaletteColor(0), (RgbQuad{0, 0, 0, 0}));
}

TEST(ScanImageTest, AScannerWithoutAKnownHeightSendsUntilItEnds)
{
    FakeDevice device;
    FakeFrame frame = MakeFrame(SANE_FRAME_RGB, 8, 5, 9);
    // -1 lines means the height is unknown, so the reader keeps lines until the data ends; 135
    // bytes of 15 per line give 9.
    frame.params.lines = -1;
    device.images.push_back({frame});
    ScanControl control;
    const ScanImage got = ReadScanImage(device, control);
    ASSERT_EQ(got.status, SANE_STATUS_GOOD) << got.error;
    EXPECT_EQ(got.image.GetHeight(), 9u);
    // Stored row 0 is the bottom line, y = 8 from the top.
    EXPECT_EQ(got.image.GetPixelColor(4, 0), Expected(SANE_FRAME_RGB, 8, 4, 8));
}

TEST(ScanImageTest, AFrameThatEndsEarlyKeepsItsWholeLines)
{
    FakeDevice device;
    FakeFrame frame = MakeFrame(SANE_FRAME_GRAY, 8, 10, 6);
    // 47 bytes hold four whole lines of 10 and 7 bytes of a fifth; the partial line is dropped.
    frame.data.resize(10 * 4 + 7);
    device.images.push_back({frame});
    ScanControl control;
    const ScanImage got = ReadScanImage(device, control);
    ASSERT_EQ(got.status, SANE_STATUS_GOOD) << got.error;
    EXPECT_EQ(got.image.GetHeight(), 4u);
}

// The limits in force are lowered where a case needs a large image.
class ScanLimitTest : public ::testing::Test {
protected:
    // Restores the limit so a lowered one cannot leak into later tests.
    void TearDown() override { SetRasterMemoryLimit(kMaxImageBytes); }
};

TEST_F(ScanLimitTest, HostileAnnouncementsAndDataAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::function<void(FakeDevice&)> spoil;
        const char* error;
    };
    // Every case spoils the first frame of the one image pushed before `spoil` runs.
    auto params = [](FakeDevice& d) -> SANE_Parameters& { return d.images.front().front().params; };
    const char* unreadable = "The scanner sent a kind of picture this program cannot read.";
    const char* tooLarge = "The scanned image is too large.";
    const char* moreData = "The scanner sent more data than it announced.";
    const Case cases[] = {
        {"4 bits per sample", [&](FakeDevice& d) { params(d).depth = 4; }, unreadable},
        {"a compressed frame",
         [&](FakeDevice& d) {
             // As a backend sends it: a number past the enumeration.
             const int jpeg = 0x0B;
             // Written through memcpy so the field holds a value outside the enumeration.
             std::memcpy(&params(d).format, &jpeg, sizeof jpeg);
         },
         unreadable},
        {"no pixels per line", [&](FakeDevice& d) { params(d).pixels_per_line = 0; }, unreadable},
        {"negative pixels per line", [&](FakeDevice& d) { params(d).pixels_per_line = -5; }, unreadable},
        {"wider than the largest side", [&](FakeDevice& d) { params(d).pixels_per_line = SANE_Int(kMaxSide + 1); },
         tooLarge},
        {"no lines", [&](FakeDevice& d) { params(d).lines = 0; }, unreadable},
        {"taller than the largest side", [&](FakeDevice& d) { params(d).lines = SANE_Int(kMaxSide + 1); }, tooLarge},
        {"lines shorter than their pixels", [&](FakeDevice& d) { params(d).bytes_per_line = 5; }, unreadable},
        {"larger than the image memory",
         [&](FakeDevice& d) {
             // 1000 lines of 10 bytes need 10000 bytes, beyond the 4096 allowed.
             SetRasterMemoryLimit(4096);
             params(d).lines = 1000;
         },
         tooLarge},
        {"more bytes than announced", [&](FakeDevice& d) { params(d).lines = 2; }, moreData},
        {"a read longer than its buffer", [&](FakeDevice& d) { d.overlong = true; }, moreData},
        {"no bytes at all", [&](FakeDevice& d) { d.images.front().front().data.clear(); }, "The scanner sent no image."},
        {"no height and no end",
         [&](FakeDevice& d) {
             // With no height the image grows as data arrives; 8192 bytes of 10-byte lines pass
             // 4096 on the way.
             SetRasterMemoryLimit(4096);
             params(d).lines = -1;
             d.images.front().front().data.assign(8192, 0);
         },
         tooLarge},
        {"a pass per colour without an end",
         [&](FakeDevice& d) {
             // No pass is marked last, and a fourth pass repeats red.
             d.images.front() = {MakeFrame(SANE_FRAME_RED, 8, 10, 4, 0, false),
                                 MakeFrame(SANE_FRAME_GREEN, 8, 10, 4, 0, false),
                                 MakeFrame(SANE_FRAME_BLUE, 8, 10, 4, 0, false),
                                 MakeFrame(SANE_FRAME_RED, 8, 10, 4, 0, false)};
         },
         unreadable},
        {"passes of different widths",
         [&](FakeDevice& d) {
             // The second pass is one pixel wider than the first.
             d.images.front() = {MakeFrame(SANE_FRAME_RED, 8, 10, 4, 0, false),
                                 MakeFrame(SANE_FRAME_GREEN, 8, 11, 4, 0, true)};
         },
         unreadable},
    };
    for (const Case& c : cases) {
        // Reset before each case, because an earlier case may have lowered the limit and TearDown
        // only runs after the loop.
        SetRasterMemoryLimit(kMaxImageBytes);
        FakeDevice device;
        // A valid 10 x 4 8-bit grey image that each case breaks in one way.
        device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 10, 4)});
        c.spoil(device);
        ScanControl control;
        const ScanImage got = ReadScanImage(device, control);
        EXPECT_EQ(got.status, SANE_STATUS_INVAL) << c.name;
        EXPECT_EQ(got.error, c.error) << c.name;
        // A refused scan hands back no image at all.
        EXPECT_FALSE(got.image.IsValid()) << c.name;
    }
}

TEST(ScanBatchTest, AFlatbedGivesOneImageAndAFeederRunsUntilEmpty)
{
    struct Case {
        const char* name;
        bool feeder;
        int pages;
        SANE_Status end;
        size_t cap;
        size_t wantImages;
        SANE_Status wantStatus;
        bool wantCapped;
    };
    const Case cases[] = {
        {"flatbed", false, 3, SANE_STATUS_NO_DOCS, kMaxScanBatch, 1, SANE_STATUS_GOOD, false},
        {"flatbed without a document", false, 0, SANE_STATUS_NO_DOCS, kMaxScanBatch, 0, SANE_STATUS_NO_DOCS, false},
        {"feeder of four pages", true, 4, SANE_STATUS_NO_DOCS, kMaxScanBatch, 4, SANE_STATUS_NO_DOCS, false},
        {"empty feeder", true, 0, SANE_STATUS_NO_DOCS, kMaxScanBatch, 0, SANE_STATUS_NO_DOCS, false},
        {"feeder that jams after two", true, 2, SANE_STATUS_JAMMED, kMaxScanBatch, 2, SANE_STATUS_JAMMED, false},
        {"feeder past the cap", true, 9, SANE_STATUS_NO_DOCS, 3, 3, SANE_STATUS_GOOD, true},
        {"feeder that never empties", true, int(kMaxScanBatch) + 5, SANE_STATUS_NO_DOCS, 1000, kMaxScanBatch,
         SANE_STATUS_GOOD, true},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        device.end = c.end;
        for (int i = 0; i < c.pages; ++i) device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 4, 3)});
        ScanControl control;
        const ScanBatch batch = RunScanBatch(device, c.feeder, c.cap, control);
        EXPECT_EQ(batch.images.size(), c.wantImages) << c.name;
        EXPECT_EQ(batch.status, c.wantStatus) << c.name;
        EXPECT_EQ(batch.capped, c.wantCapped) << c.name;
        EXPECT_FALSE(batch.cancelled) << c.name;
        EXPECT_EQ(device.cancels, 1) << c.name << ": the scan is cancelled once, at the end of the batch";
    }
}

TEST_F(ScanLimitTest, AFeederStopsWhenItsPagesFillTheMemoryOfOneImage)
{
    // What one page takes, from a flatbed scan of the same page.
    FakeDevice single;
    single.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 40, 30)});
    ScanControl first;
    const ScanBatch one = RunScanBatch(single, false, kMaxScanBatch, first);
    ASSERT_EQ(one.images.size(), 1u);
    // One page's memory: GetEffWidth times height plus four bytes per palette colour.
    const uint64_t page = uint64_t{one.images[0].GetEffWidth()} * one.images[0].GetHeight() +
                          uint64_t{one.images[0].GetNumColors()} * 4;

    struct Case {
        const char* name;
        uint64_t limit;
        size_t wantImages;
        bool wantCapped;
    };
    const Case cases[] = {
        {"room for three and a half pages", 3 * page + page / 2, 3, true},
        {"room for exactly four pages", 4 * page, 4, true},
        {"room for all ten", 10 * page, 10, false},
    };
    for (const Case& c : cases) {
        SetRasterMemoryLimit(c.limit);
        FakeDevice device;
        for (int i = 0; i < 10; ++i) device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 40, 30)});
        ScanControl control;
        const ScanBatch batch = RunScanBatch(device, true, kMaxScanBatch, control);
        EXPECT_EQ(batch.images.size(), c.wantImages) << c.name;
        EXPECT_EQ(batch.capped, c.wantCapped) << c.name;
        EXPECT_EQ(batch.status, c.wantCapped ? SANE_STATUS_GOOD : SANE_STATUS_NO_DOCS) << c.name;
        EXPECT_TRUE(batch.error.empty()) << c.name << ": " << batch.error;
        EXPECT_EQ(device.cancels, 1) << c.name;
    }
}

TEST(ScanBatchTest, CancellingDuringAReadKeepsNothing)
{
    FakeDevice device;
    for (int i = 0; i < 3; ++i) device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 40, 30)});
    // A 1200-byte page takes 12 data reads and one end read, 13 hooks per page, so read 20 falls
    // within the second page (reads 14 to 26).
    device.chunk = 100;
    ScanControl control;
    int reads = 0;
    // The user cancels in the middle of the second page.
    device.beforeRead = [&] {
        if (++reads == 20) control.cancel.store(true);
        return SANE_STATUS_GOOD;
    };
    const ScanBatch batch = RunScanBatch(device, true, kMaxScanBatch, control);
    EXPECT_TRUE(batch.cancelled);
    EXPECT_EQ(batch.status, SANE_STATUS_CANCELLED);
    // The first page was complete, yet a cancel discards it too.
    EXPECT_TRUE(batch.images.empty()) << "have " << batch.images.size() << " images, want none";
    EXPECT_EQ(device.cancels, 1);
    EXPECT_LT(reads, 30) << "the batch stops at the read after the request";
}

TEST(ScanBatchTest, ADeviceThatCancelsDeliversNothing)
{
    FakeDevice device;
    device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 40, 30)});
    // Every read reports cancelled, so no frame can complete.
    device.beforeRead = [] { return SANE_STATUS_CANCELLED; };
    ScanControl control;
    const ScanBatch batch = RunScanBatch(device, false, kMaxScanBatch, control);
    EXPECT_TRUE(batch.cancelled);
    EXPECT_TRUE(batch.images.empty());
    EXPECT_EQ(device.cancels, 1);
}

// The system may refuse memory while a page comes in: the first page says
// so; a later one ends the batch with the pages before it kept.
TEST(ScanBatchTest, APageTheSystemHasNoMemoryForEndsTheBatch)
{
    for (const int failingPage : {1, 3}) {
        FakeDevice device;
        for (int i = 0; i < 4; ++i) device.images.push_back({MakeFrame(SANE_FRAME_GRAY, 8, 40, 30)});
        int pages = 0;
        device.beforeRead = [&] {
            // Tracks which page is being read from the count of Start calls.
            if (device.starts != pages) pages = device.starts;
            // Thrown from inside Read, so the batch has to catch it itself.
            if (pages == failingPage) throw std::bad_alloc();
            return SANE_STATUS_GOOD;
        };
        ScanControl control;
        const ScanBatch batch = RunScanBatch(device, true, kMaxScanBatch, control);
        EXPECT_EQ(batch.images.size(), size_t(failingPage - 1)) << failingPage;
        EXPECT_FALSE(batch.cancelled) << failingPage;
        EXPECT_EQ(device.cancels, 1) << failingPage;
        if (failingPage == 1) {
            EXPECT_EQ(batch.status, SANE_STATUS_NO_MEM);
            EXPECT_EQ(batch.error, "There is not enough memory for the scanned image.");
        } else {
            // Pages kept before the failure count as a capped batch without an error.
            EXPECT_TRUE(batch.capped);
            EXPECT_TRUE(batch.error.empty()) << batch.error;
        }
    }
}

TEST(ScanBatchTest, FeederSourcesAreKnownByName)
{
    const std::pair<const char*, bool> cases[] = {
        {"Flatbed", false},       {"Automatic Document Feeder", true}, {"ADF", true}, {"ADF Duplex", true},
        {"adf front", true},      {"Transparency Adapter", false},     {"", false},   {"Document Table", false},
    };
    for (const auto& [name, feeder] : cases) EXPECT_EQ(IsFeederSource(name), feeder) << "\"" << name << "\"";
}

} // namespace
} // namespace vex
