// Depth changes keep transparency on every route a person takes: Image
// Properties, the Info page's Apply and the operation `apply` runs. A 32-bit
// frame with a transparent background and a 24-bit frame whose key colour is
// white go to 1, 4 and 8 bits: what was transparent stays transparent, what
// was opaque stays opaque (and black stays black), and a key colour follows
// its colour into the new palette.

#include <functional>

#include "editor/dialogs/PropertiesDialog.h"
#include "editor/pages/InfoPage.h"
#include "image/DepthChange.h"
#include "processing/OperationTable.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;
using test::ToolSheetTest;

constexpr uint32_t kSide = 12;

// Black strokes (a square and a line) on a background that is transparent
// black, with one pixel at alpha 100 (counts as transparent) and one at 200
// (counts as opaque, red).
Raster AlphaFrame()
{
    Raster r;
    r.Create(kSide, kSide, 24, 0);
    r.AlphaCreate();
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool stroke = (x >= 3 && x <= 7 && y >= 3 && y <= 7) || y == 10;
            r.SetPixelColor(x, y, MakeRgb(0, 0, 0));
            r.AlphaSet(int64_t{x}, int64_t{y}, stroke ? 255 : 0);
        }
    r.SetPixelColor(1, 1, MakeRgb(0, 0, 0));
    r.AlphaSet(1, 1, 100);
    r.SetPixelColor(9, 1, MakeRgb(255, 0, 0));
    r.AlphaSet(9, 1, 200);
    return r;
}

// The same strokes in black on white, white being the key colour.
Raster KeyedFrame()
{
    Raster r;
    r.Create(kSide, kSide, 24, 0);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool stroke = (x >= 3 && x <= 7 && y >= 3 && y <= 7) || y == 10;
            r.SetPixelColor(x, y, stroke ? MakeRgb(0, 0, 0) : MakeRgb(255, 255, 255));
        }
    r.SetPixelColor(9, 1, MakeRgb(255, 0, 0));
    r.SetTransIndex(0);
    r.SetTransColor(MakeRgb(255, 255, 255));
    return r;
}

using Route = std::function<bool(const Raster& in, uint32_t bits, Raster& out)>;

bool ByOperation(const Raster& in, uint32_t bits, Raster& out)
{
    const proc::OperationSpec* op = proc::FindOperation("DecreaseBpp");
    if (!op) return false;
    std::vector<proc::ParamValue> args(2);
    args[0].number = bits;
    args[1].number = 0;
    out = in;
    if (!op->run(out, args)) return false;
    // With error diffusion as well: the transparent pixels take no error.
    Raster diffused = in;
    args[1].number = 1;
    if (!op->run(diffused, args)) return false;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if (diffused.IsTransparent(x, y) != out.IsTransparent(x, y)) return false;
    return true;
}

bool ByProperties(const Raster& in, uint32_t bits, Raster& out)
{
    CEditableImage frames;
    frames.Append(in);
    CPropertiesDialog d(std::move(frames), 0);
    QRadioButton* button = d.DepthButton(bits);
    if (!button) return false;
    button->click();
    if (!d.Apply()) return false;
    out = *d.Frames().GetFrame(0);
    return true;
}

bool ByInfoPage(const Raster& in, uint32_t bits, Raster& out)
{
    SheetRig rig;
    Raster picture = in;
    if (!rig.Editor().SetImage(QString(), &picture, 0)) return false;
    rig.bar.Update(std::nullopt, 0, kSlotInfo);
    CToolBarInfoPage& info = rig.Info();
    if (!info.DepthRadio(int(bits))) return false;
    info.DepthRadio(int(bits))->click();
    info.ApplyButton()->click();
    out = *std::as_const(rig.Editor().GetImage()).GetFrame(0);
    return true;
}

TEST_F(ToolSheetTest, DepthChangesKeepTransparentWhatWasTransparent)
{
    struct Source {
        const char* what;
        Raster picture;
        bool keyWhite;
    };
    const Source sources[] = {{"32-bit, transparent background", AlphaFrame(), false},
                              {"24-bit, white key colour", KeyedFrame(), true}};
    struct Way {
        const char* what;
        Route run;
    };
    const Way ways[] = {{"operation", ByOperation}, {"Image Properties", ByProperties}, {"Info page", ByInfoPage}};
    for (const Source& s : sources)
        for (const Way& way : ways)
            for (uint32_t bits : {1u, 4u, 8u}) {
                const std::string what = std::string(s.what) + " to " + std::to_string(bits) + " by " + way.what;
                Raster out;
                ASSERT_TRUE(way.run(s.picture, bits, out)) << what;
                ASSERT_EQ(out.GetBpp(), bits) << what;
                EXPECT_FALSE(out.AlphaIsValid()) << what << ": the transparent index says it all";
                ASSERT_NE(out.GetTransIndex(), -1) << what;
                for (uint32_t y = 0; y < kSide; ++y)
                    for (uint32_t x = 0; x < kSide; ++x) {
                        const bool wasClear = PixelOpacity(s.picture, x, y) < 128;
                        EXPECT_EQ(out.IsTransparent(x, y), wasClear) << what << " at " << x << "," << y;
                        const RgbQuad was = s.picture.GetPixelColor(x, y);
                        if (!wasClear && was.red == 0) {
                            const RgbQuad now = out.GetPixelColor(x, y);
                            EXPECT_EQ(now.red + now.green + now.blue, 0) << what << ": black stays black at " << x << ","
                                                                         << y;
                        }
                    }
                if (s.keyWhite) {
                    const RgbQuad key = out.GetTransColor();
                    EXPECT_EQ(key.red + key.green + key.blue, 3 * 255) << what << ": the key follows white";
                }
            }
}

TEST_F(ToolSheetTest, ThirtyTwoIsADepthOfItsOwnOnEveryRoute)
{
    // A keyed 24-bit frame made 32-bit: the key becomes alpha 0; back to 24
    // the transparent pixels take a key colour again.
    for (const auto& [what, route] : std::initializer_list<std::pair<const char*, Route>>{
             {"Image Properties", ByProperties}, {"Info page", ByInfoPage}}) {
        Raster wide;
        ASSERT_TRUE(route(KeyedFrame(), 32, wide)) << what;
        EXPECT_EQ(wide.GetBpp(), 24u) << what;
        ASSERT_TRUE(wide.AlphaIsValid()) << what;
        EXPECT_EQ(wide.GetTransIndex(), -1) << what;
        EXPECT_EQ(wide.AlphaGet(0, 0), 0) << what;
        EXPECT_EQ(wide.AlphaGet(4, 4), 255) << what;
        Raster back;
        ASSERT_TRUE(route(AlphaFrame(), 24, back)) << what;
        EXPECT_FALSE(back.AlphaIsValid()) << what;
        EXPECT_TRUE(back.IsTransparent(0, 0)) << what;
        EXPECT_TRUE(back.IsTransparent(1, 1)) << what << ": alpha 100";
        EXPECT_FALSE(back.IsTransparent(9, 1)) << what << ": alpha 200";
        EXPECT_FALSE(back.IsTransparent(4, 4)) << what;
    }
}

} // namespace
} // namespace vex
