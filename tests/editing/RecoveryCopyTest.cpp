// The recovery copy: every frame field through a write and a read, copies a
// crashed or hostile writer left (truncated, huge counts, damaged fields),
// and the bounds of the recovery folder (age, total size, other sessions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "editing/EditingFixtures.h"
#include "editing/recovery/RecoveryCopy.h"
#include "editing/recovery/RecoveryStore.h"
#include "editing/FrameImage.h"
#include "editing/templates/TemplateLibraryFile.h"
#include "image/ImageType.h"

namespace vex {
namespace {

// Collects each chunk the encoder hands to its sink into one buffer; the sink returns true every
// time, so encoding is never cut short from this side. A failed encode is recorded by EXPECT_TRUE,
// but whatever bytes arrived are still returned, so the caller goes on.
std::vector<uint8_t> Encode(const RecoveryCopy& copy)
{
    std::vector<uint8_t> out;
    const bool ok = EncodeRecoveryCopy(copy, [&out](const uint8_t* data, size_t n) {
        out.insert(out.end(), data, data + n);
        return true;
    });
    EXPECT_TRUE(ok);
    return out;
}

// A frame with a value of its own in every field the editor keeps.
CFrameImage Detailed(uint32_t w, uint32_t h, uint32_t bpp, uint32_t seed)
{
    // Every frame is created with TypeAni whatever its depth, so the type field takes the same
    // value in all the round-trip cases.
    Raster r;
    r.Create(w, h, bpp, TypeAni);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = r.GetBits(y);
        // Fills each row out to its effective width, padding bytes included, with a pattern that
        // depends on seed, row and column. For seed 1, row 0, byte 2: 31 + 0 + 26 = 57.
        for (uint32_t i = 0; i < r.GetEffWidth(); ++i) row[i] = uint8_t(seed * 31 + y * 7 + i * 13);
    }
    // Only rasters that have a palette get one written, so the 24-bit case skips this loop.
    if (RgbQuad* pal = r.GetPalette())
        for (uint32_t i = 0; i < r.GetNumColors(); ++i) pal[i] = MakeRgb(uint8_t(i), uint8_t(seed + i), uint8_t(i * 3), uint8_t(255 - i));
    // Depth-dependent values (2 important colours and transparent index 1 for paletted frames, 0
    // and -1 for 24-bit) make the copy carry both forms of these fields.
    r.SetClrImportant(bpp == 24 ? 0 : 2);
    r.AlphaCreate();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.AlphaSet(x, y, uint8_t(x * 11 + y * 5 + seed));
    r.SelectionCreate();
    // A single non-zero selection byte is enough to tell a kept selection plane from a lost or
    // zeroed one.
    r.SelectionGetPointer()[0] = 255;
    r.SetTransIndex(bpp == 24 ? -1 : 1);
    r.SetTransColor(MakeRgb(1, 2, 3, 4));
    r.SetJpegQuality(uint8_t(40 + seed));
    r.SetFrame(int32_t(seed));
    r.SetNumFrames(9);
    r.SetFrameDelay(7 + seed);
    r.SetXDPI(72);
    r.SetYDPI(int32_t(150 + seed));
    r.SetSelectionBox(RasterRect{1, 2, 3, 4});
    r.SetAlphaMax(200);
    r.AlphaPaletteEnable(true);
    r.Enable(seed % 2 == 0);
    r.SetOffset(-3, int32_t(seed));
    r.SetCodecOption(0x1234);
    r.SetFrameRect(RasterRect{0, 0, int32_t(w), int32_t(h)});
    r.SetHotspot(w - 1, seed % h);
    r.SetNominalSize(32);
    r.SetComment("caf\xc3\xa9 frame");
    CFrameImage frame;
    // The placement set by Place is replaced by the next line. With seed 1 and a 7 x 4 raster,
    // that line gives {1, 2, 8, 6}.
    frame.Place(r, int32_t(seed), 2);
    frame.SetPlacement(RasterRect{int32_t(seed), 2, int32_t(seed + w), int32_t(2 + h)});
    return frame;
}

// Its ASSERTs return only from this helper, so a size mismatch skips the buffer compares that
// would otherwise read past the shorter buffer, and the calling test still runs its remaining
// checks.
void ExpectSameRaster(const Raster& have, const Raster& want, const std::string& what)
{
    SCOPED_TRACE(what);
    // Invalid rasters (the empty frame case) are compared only on the fields after the block,
    // because an invalid raster has no size, bits, alpha or selection to compare.
    ASSERT_EQ(have.IsValid(), want.IsValid());
    if (want.IsValid()) {
        ASSERT_EQ(have.GetWidth(), want.GetWidth());
        ASSERT_EQ(have.GetHeight(), want.GetHeight());
        ASSERT_EQ(have.GetBpp(), want.GetBpp());
        EXPECT_EQ(have.GetNumColors(), want.GetNumColors());
        EXPECT_EQ(have.GetClrImportant(), want.GetClrImportant());
        for (uint32_t i = 0; i < want.GetNumColors(); ++i) EXPECT_EQ(have.GetPalette()[i], want.GetPalette()[i]) << i;
        // The whole pixel block is compared at once, row padding included, so a copy that rebuilt
        // the padding would fail here.
        EXPECT_EQ(std::memcmp(have.GetBits(0), want.GetBits(0), size_t(want.GetEffWidth()) * want.GetHeight()), 0);
        // The alpha and selection planes are compared as one byte per pixel with no row padding.
        const size_t plane = size_t(want.GetWidth()) * want.GetHeight();
        ASSERT_EQ(have.AlphaIsValid(), want.AlphaIsValid());
        if (want.AlphaIsValid()) {
            EXPECT_EQ(std::memcmp(have.AlphaGetPointer(), want.AlphaGetPointer(), plane), 0);
        }
        ASSERT_EQ(have.SelectionIsValid(), want.SelectionIsValid());
        if (want.SelectionIsValid()) {
            EXPECT_EQ(std::memcmp(have.SelectionGetPointer(), want.SelectionGetPointer(), plane), 0);
        }
        EXPECT_EQ(have.GetXDPI(), want.GetXDPI());
        EXPECT_EQ(have.GetYDPI(), want.GetYDPI());
    }
    EXPECT_EQ(have.GetType(), want.GetType());
    EXPECT_EQ(have.GetTransIndex(), want.GetTransIndex());
    EXPECT_EQ(have.GetStoredTransColor(), want.GetStoredTransColor());
    EXPECT_EQ(have.GetJpegQuality(), want.GetJpegQuality());
    EXPECT_EQ(have.JpegQualityChosen(), want.JpegQualityChosen());
    EXPECT_EQ(have.GetFrame(), want.GetFrame());
    EXPECT_EQ(have.GetNumFrames(), want.GetNumFrames());
    EXPECT_EQ(have.GetFrameDelay(), want.GetFrameDelay());
    EXPECT_EQ(have.GetSelectionBox(), want.GetSelectionBox());
    EXPECT_EQ(have.GetAlphaMax(), want.GetAlphaMax());
    EXPECT_EQ(have.IsAlphaPaletteEnabled(), want.IsAlphaPaletteEnabled());
    EXPECT_EQ(have.IsEnabled(), want.IsEnabled());
    EXPECT_EQ(have.GetXOffset(), want.GetXOffset());
    EXPECT_EQ(have.GetYOffset(), want.GetYOffset());
    EXPECT_EQ(have.GetCodecOption(), want.GetCodecOption());
    EXPECT_EQ(have.GetFrameRect(), want.GetFrameRect());
    EXPECT_EQ(have.GetHotspotX(), want.GetHotspotX());
    EXPECT_EQ(have.GetHotspotY(), want.GetHotspotY());
    EXPECT_EQ(have.GetNominalSize(), want.GetNominalSize());
    EXPECT_STREQ(have.GetComment(), want.GetComment());
}

void ExpectSameImage(const CEditableImage& have, const CEditableImage& want)
{
    ASSERT_EQ(have.GetFrameCount(), want.GetFrameCount());
    EXPECT_EQ(have.GetAnimated(), want.GetAnimated());
    for (int32_t i = 0; i < want.GetFrameCount(); ++i) {
        const CFrameImage* a = have.GetFrame(i);
        const CFrameImage* b = want.GetFrame(i);
        ExpectSameRaster(*a, *b, "frame " + std::to_string(i));
        EXPECT_EQ(a->GetPlacement(), b->GetPlacement());
        ASSERT_EQ(a->GetLayerCount(), b->GetLayerCount());
        for (int32_t k = 0; k < b->GetLayerCount(); ++k) {
            const CTemplateLayer* la = a->GetLayer(k);
            const CTemplateLayer* lb = b->GetLayer(k);
            ExpectSameRaster(la->picture, lb->picture, "layer " + std::to_string(k));
            EXPECT_EQ(la->picture.GetPlacement(), lb->picture.GetPlacement());
            // Descriptions are compared with their own operator== inside EXPECT_TRUE, so a failure
            // shows no field values.
            EXPECT_TRUE(la->description == lb->description);
            EXPECT_EQ(la->text, lb->text);
        }
    }
}

// A template card with every description field set, and a text.
void AddCard(CFrameImage& frame, bool withText)
{
    frame.AddLayer(Detailed(6, 4, 4, 5));
    CTemplateLayer* layer = frame.GetLayer(frame.GetLayerCount() - 1);
    TemplateInfo& d = layer->description;
    StoreText(d.currentPath, "/templates/cards.ini");
    StoreText(d.originalPath, "/usr/share/cards.ini");
    StoreText(d.name, "Note");
    d.entryNumber = 4;
    d.width = 60;
    d.height = 30;
    d.fillColor = 0x00FFEEDD;
    d.borderColor = 0x00112233;
    d.x = -5;
    d.y = 40;
    d.backgroundColor = 0x00ABCDEF;
    d.style = 2;
    d.paddingWidth = 3;
    d.paddingHeight = 4;
    d.bitsPerPixel = 8;
    d.arrowWidth = 12;
    d.arrowAngle = 0.45f;
    d.arrowFilled = true;
    d.arrowPen = 3;
    d.arrowFillColor = 0x00010203;
    d.arrowColor = 0x00040506;
    d.arrowStyle = 1;
    d.font.height = -17;
    d.font.weight = 700;
    d.font.italic = 1;
    StoreText(d.font.faceName, "DejaVu Sans");
    d.textAngle = 12.5f;
    d.textColor = 0x000000FF;
    d.transparentTextBackground = 0;
    if (withText) layer->text = "Hello, card";
}

struct RoundTripCase {
    const char* name;
    uint32_t type;
    // The depth list also sets how many frames the case gets.
    std::vector<uint32_t> depths; // one frame per depth
    // When set, each frame gets a template card, with text only on frames with an even seed.
    bool cards;
    // When set, an invalid frame is appended after the others.
    bool emptyFrame;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RecoveryRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RecoveryRoundTrip, ReadGivesBackEveryFrameField)
{
    const RoundTripCase& c = GetParam();
    RecoveryCopy copy;
    copy.originalPath = "/home/d\xc3\xa9signer/icons/busy cursor." + std::string(c.name);
    // Only the case with type 0 is untitled and carries a name. The others keep an empty name, so
    // both the empty and the set form are checked.
    copy.untitledName = c.type ? "" : "Untitled-3";
    copy.type = c.type;
    copy.savedAtMs = 1765700000123;
    // More than one depth means an animated image: only the "ani" and "bmp" cases.
    copy.image.SetAnimated(c.depths.size() > 1 ? 1 : 0);
    uint32_t seed = 0;
    for (uint32_t bpp : c.depths) {
        // Odd widths: rows carry padding the copy must keep as it is.
        CFrameImage frame = Detailed(5 + seed * 2, 3 + seed, bpp, seed);
        // Seed 0 is even, so the first frame's card carries text and the second's does not.
        if (c.cards) AddCard(frame, seed % 2 == 0);
        // Append takes a Raster, so a placeholder is appended and then replaced by the full frame,
        // which brings its placement and layers with it.
        copy.image.Append(Raster());
        copy.image.SetFrame(copy.image.GetFrameCount() - 1, std::move(frame));
        ++seed;
    }
    // The empty frame goes last, after the detailed ones, so the decoder must still find the end
    // mark after an invalid frame.
    if (c.emptyFrame) copy.image.Append(Raster());
    const std::vector<uint8_t> bytes = Encode(copy);

    RecoveryCopy back;
    std::string error;
    ASSERT_TRUE(DecodeRecoveryCopy(bytes, back, error)) << error;
    EXPECT_EQ(back.originalPath, copy.originalPath);
    EXPECT_EQ(back.untitledName, copy.untitledName);
    EXPECT_EQ(back.type, copy.type);
    EXPECT_EQ(back.savedAtMs, copy.savedAtMs);
    ExpectSameImage(back.image, copy.image);

    // The header alone, as the Recovery window lists it.
    RecoveryCopy head;
    uint32_t frames = 0;
    // The extra arguments ask for the header only. The frame count is reported through `frames`
    // while no frame is decoded, which is what lets the window list copies cheaply.
    ASSERT_TRUE(DecodeRecoveryCopy(bytes, head, error, true, &frames)) << error;
    EXPECT_EQ(head.originalPath, copy.originalPath);
    // The count includes the empty frame in the "untitled" case.
    EXPECT_EQ(frames, uint32_t(copy.image.GetFrameCount()));
    EXPECT_EQ(head.image.GetFrameCount(), 0);
}

// Each instance is named after its case, as in RecoveryRoundTrip/ReadGivesBackEveryFrameField/ani.
INSTANTIATE_TEST_SUITE_P(
    Images, RecoveryRoundTrip,
    ::testing::Values(RoundTripCase{"ico", TypeIco, {24}, false, false},
                      // An animated cursor: several frames with hotspots, delays, alpha.
                      RoundTripCase{"ani", TypeAni, {24, 8, 4, 1, 24}, false, false},
                      RoundTripCase{"bmp", TypeBmp, {8, 24}, true, false},
                      RoundTripCase{"untitled", 0, {24}, true, true}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

RecoveryCopy SmallCopy()
{
    RecoveryCopy copy;
    copy.type = TypeIco;
    copy.savedAtMs = 5;
    // A single 3 x 2 frame with one card keeps the copy small, so the truncation test can try
    // every length.
    copy.image.Append(test::Filled(3, 2, MakeRgb(9, 8, 7)));
    AddCard(*copy.image.GetFrame(0), true);
    return copy;
}

TEST(RecoveryCopyHostile, EveryTruncationFailsCleanly)
{
    const std::vector<uint8_t> bytes = Encode(SmallCopy());
    // Every prefix is tried, from zero bytes up to one byte short, and each must fail with a
    // reason rather than read past the end.
    for (size_t n = 0; n < bytes.size(); ++n) {
        RecoveryCopy back;
        std::string error;
        EXPECT_FALSE(DecodeRecoveryCopy({bytes.data(), n}, back, error)) << "have a read of " << n << " bytes";
        EXPECT_FALSE(error.empty()) << n;
    }
}

// Offsets in a copy with an empty path and name.
constexpr size_t kFrameCountAt = 8 + 4 + 8 + 4 + 4 + 4 + 4;
// Adding the sums gives a frame count at offset 36 and the first frame at 40. The recipes below
// place the version at 8 and the path length at 24.
constexpr size_t kFirstFrameAt = kFrameCountAt + 4;

// Writes v little-endian: 0x01020304 at `at` becomes the bytes 04 03 02 01.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(RecoveryCopyHostile, DamagedFieldsAreRefusedWithoutAllocating)
{
    // Each recipe damages one field of a good copy; the policy for all of
    // them is the same: refused with a reason, nothing allocated from the
    // declared sizes (a sanitizer or the memory cap would see it).
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* wantError;
    };
    // The recipes below read the first frame's layout from its own offsets: a flag byte at +0, the
    // width at +1, the height at +5 and the depth byte at +9.
    const Case cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a recovery copy"},
        {"other version", [](std::vector<uint8_t>& b) { Put32(b, 8, 99); }, "another version"},
        {"huge frame count", [](std::vector<uint8_t>& b) { Put32(b, kFrameCountAt, 0xFFFFFFFFu); }, "more frames"},
        // The end mark is then read as a frame.
        {"more frames than present", [](std::vector<uint8_t>& b) { Put32(b, kFrameCountAt, 60000); }, "damaged"},
        {"huge width", [](std::vector<uint8_t>& b) { Put32(b, kFirstFrameAt + 1, 200000); }, "truncated"},
        {"huge sides", [](std::vector<uint8_t>& b) {
             // At 262144 x 262144 the declared pixels would run far past any memory cap, so the
             // refusal must come from the missing bytes and not from an attempted allocation.
             Put32(b, kFirstFrameAt + 1, 262144);
             Put32(b, kFirstFrameAt + 5, 262144);
         }, "truncated"},
        {"side beyond the limit", [](std::vector<uint8_t>& b) { Put32(b, kFirstFrameAt + 1, 0x80000000u); }, "impossible"},
        {"depth 16", [](std::vector<uint8_t>& b) { b[kFirstFrameAt + 9] = 16; }, "impossible"},
        {"flag not 0 or 1", [](std::vector<uint8_t>& b) { b[kFirstFrameAt] = 7; }, "damaged"},
        {"huge path length", [](std::vector<uint8_t>& b) { Put32(b, 24, 0x7FFFFFFFu); }, "limit"},
        {"bytes after the end", [](std::vector<uint8_t>& b) { b.push_back(0); }, "damaged"},
    };
    // The good copy is encoded once; each recipe damages its own fresh copy, so one damage never
    // leaks into the next case.
    const std::vector<uint8_t> good = Encode(SmallCopy());
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        RecoveryCopy back;
        std::string error;
        EXPECT_FALSE(DecodeRecoveryCopy(bytes, back, error)) << c.what;
        // Only a substring of the reason is required, which leaves the rest of the wording free to
        // change.
        EXPECT_NE(error.find(c.wantError), std::string::npos) << c.what << ": have \"" << error << "\"";
    }
}

TEST(RecoveryCopyHostile, HugeLayerCountAndDescriptionValuesAreRefused)
{
    // Found by searching the encoded bytes: the layer count follows the
    // frame's placement, and the card's arrow angle is a float in it.
    RecoveryCopy plain = SmallCopy();
    const std::vector<uint8_t> good = Encode(plain);
    CFrameImage* frame = plain.image.GetFrame(0);
    frame->RemoveLayer(0);
    // The copy without its card is identical up to the layer count, so offsets measured in it also
    // hold in `good`.
    const std::vector<uint8_t> noCard = Encode(plain);
    // Without the card the copy ends: count, end mark.
    const size_t layerCountAt = noCard.size() - 8 - 4;
    // The count is little-endian, so its low byte is the one layer the card adds.
    ASSERT_EQ(good[layerCountAt], 1u);
    std::vector<uint8_t> bytes = good;
    // This asks for 16,777,215 layers, which must be refused by the count check rather than
    // allocated.
    Put32(bytes, layerCountAt, 0xFFFFFFu);
    RecoveryCopy back;
    std::string error;
    EXPECT_FALSE(DecodeRecoveryCopy(bytes, back, error));
    EXPECT_NE(error.find("template layers"), std::string::npos) << error;

    // An arrow angle that is not a number.
    const float angle = 0.45f;
    uint8_t pattern[4];
    std::memcpy(pattern, &angle, 4);
    bytes = good;
    // The first match of the 0.45f bytes is taken as the arrow angle. The copy is read back in the
    // host's byte order, as the pattern was.
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    ASSERT_NE(at, bytes.end());
    // This is the quiet NaN bit pattern of an IEEE-754 float. Only the failure is checked, not its
    // reason.
    const uint32_t nan = 0x7FC00000u;
    std::memcpy(&*at, &nan, 4);
    EXPECT_FALSE(DecodeRecoveryCopy(bytes, back, error));
}

// ---- the folder ----

class RecoveryFolder : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, removed with the fixture. The recovery folder
    // inside it is made only when first written to.
    QTemporaryDir dir_;
    QString Folder() const { return dir_.filePath(QStringLiteral("recovery")); }

    // A copy saved `ageMs` before `now`, of one side x side frame.
    static RecoveryCopy Aged(int64_t now, int64_t ageMs, uint32_t side)
    {
        RecoveryCopy copy;
        copy.type = TypeIco;
        copy.savedAtMs = now - ageMs;
        // The age is put into the path, so every copy written by a case carries a distinct
        // original path.
        copy.originalPath = "/tmp/" + std::to_string(ageMs) + ".ico";
        copy.image.Append(test::Filled(side, side, MakeRgb(1, 2, 3)));
        return copy;
    }
    // A copy under a session token of our choosing (another program's).
    QString WriteAs(RecoveryStore& store, const QString& token, int n, const RecoveryCopy& copy)
    {
        QDir().mkpath(Folder());
        // Names follow the "<token>-<n>.vxrc" pattern, such as "1-dead-3.vxrc", so the store reads
        // the token as that of another session.
        const QString path = QDir(Folder()).filePath(QStringLiteral("%1-%2.vxrc").arg(token).arg(n));
        std::string error;
        EXPECT_TRUE(store.Write(path, copy, error)) << error;
        return path;
    }
};

TEST_F(RecoveryFolder, PruneDropsOldCopiesThenTheOldestBeyondTheTotal)
{
    struct Case {
        const char* what;
        std::vector<int64_t> agesMs; // one copy each, 32 x 32 pixels
        uint64_t maxBytesCopies;     // the limit, in copies' worth of bytes
        std::vector<int64_t> wantAges;
    };
    // One day is 86,400,000 ms.
    const int64_t day = 24ll * 3600 * 1000;
    const Case cases[] = {
        {"all kept", {1000, 2 * day, 13 * day}, 10, {1000, 2 * day, 13 * day}},
        {"older than 14 days", {1000, 15 * day, 30 * day}, 10, {1000}},
        {"total size: oldest first", {3000, 1000, 2000, 4000}, 2, {1000, 2000}},
        {"nothing fits", {1000, 2000}, 0, {}},
    };
    const int64_t now = 1765700000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied between cases so no copy carries over into the next case.
        QDir(Folder()).removeRecursively();
        RecoveryStore store(Folder());
        int n = 0;
        uint64_t one = 0;
        for (int64_t age : c.agesMs) {
            const QString path = WriteAs(store, QStringLiteral("1-dead"), ++n, Aged(now, age, 32));
            // The size of the last file written stands for one copy's worth of bytes; the size
            // limit is a multiple of it.
            one = uint64_t(QFileInfo(path).size());
        }
        std::vector<RecoveryEntry> left = store.Prune(store.LeftCopies(), now, kRecoveryMaxAgeMs, one * c.maxBytesCopies);
        std::vector<int64_t> have;
        // The age is rebuilt from each entry's header. It is compared against the wanted ages
        // sorted in ascending order, so the entries must come newest first.
        for (const RecoveryEntry& e : left) have.push_back(now - e.header.savedAtMs);
        std::vector<int64_t> want = c.wantAges;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(have, want);
        // What was dropped is gone from the disk too.
        EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.vxrc")}, QDir::Files).size(), qsizetype(want.size()));
    }
}

TEST_F(RecoveryFolder, OnlyCopiesOfEndedSessionsAreOffered)
{
    RecoveryStore store(Folder());
    const int64_t now = 1765700000000;
    // A running program's copy: its lock is held (here, by this process).
    WriteAs(store, QStringLiteral("4242-live"), 1, Aged(now, 1000, 8));
    QLockFile live(QDir(Folder()).filePath(QStringLiteral("4242-live.lock")));
    // A stale time of 0 means the lock is never taken as stale by its age, so only a dead owner
    // can make it stale.
    live.setStaleLockTime(0);
    ASSERT_TRUE(live.tryLock(0));
    // An ended program's copy: no lock left, or a lock of a process that is gone.
    const QString noLock = WriteAs(store, QStringLiteral("77-gone"), 1, Aged(now, 2000, 8));
    const QString staleLock = WriteAs(store, QStringLiteral("78-gone"), 1, Aged(now, 3000, 8));
    {
        QFile lock(QDir(Folder()).filePath(QStringLiteral("78-gone.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // QLockFile's own layout: pid, program name, host name.
        lock.write("999999999\nvexmira\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    // This program's own copy.
    const QString own = store.NewCopyPath();
    std::string error;
    ASSERT_TRUE(store.Write(own, Aged(now, 500, 8), error)) << error;
    // A file that is not a copy, and a temporary file an ended save left.
    QFile junk(QDir(Folder()).filePath(QStringLiteral("79-gone-1.vxrc")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a copy");
    junk.close();
    QFile tmp(QDir(Folder()).filePath(QStringLiteral(".80-gone-1.vxrc.1a2b.tmp")));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.close();

    const std::vector<RecoveryEntry> left = store.LeftCopies();
    // Only the two ended sessions are offered: the live one is locked, the own one belongs to this
    // session, and the junk and temporary files are removed.
    ASSERT_EQ(left.size(), 2u);
    // Newest first.
    EXPECT_EQ(left[0].file, noLock);
    // The copy without a lock (2000 ms old) comes before the one with a stale lock (3000 ms old),
    // since entries come newest first.
    EXPECT_EQ(left[1].file, staleLock);
    EXPECT_EQ(left[0].frames, 1u);
    EXPECT_FALSE(QFile::exists(junk.fileName()));
    EXPECT_FALSE(QFile::exists(tmp.fileName()));
    EXPECT_TRUE(QFile::exists(own));

    // A copy taken over belongs to this program from then on.
    const QString adopted = store.Adopt(left[0].file);
    ASSERT_FALSE(adopted.isEmpty());
    EXPECT_FALSE(QFile::exists(noLock));
    EXPECT_EQ(store.LeftCopies().size(), 1u);
}

TEST_F(RecoveryFolder, DefaultFolderFollowsXdgStateHome)
{
    // The variable is saved so that it can be put back at the end; when it was unset, the unset
    // below already leaves it that way.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(RecoveryStore::DefaultFolder(), QStringLiteral("/somewhere/state/vexmira/recovery"));
    // A relative path is not a base directory: the default applies.
    qputenv("XDG_STATE_HOME", "relative/state");
    // The XDG base directory spec ignores relative paths, so the fallback under the home directory
    // is used.
    EXPECT_EQ(RecoveryStore::DefaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/vexmira/recovery"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryStore::DefaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/vexmira/recovery"));
    if (!saved.isNull()) qputenv("XDG_STATE_HOME", saved);
}

} // namespace
} // namespace vex
