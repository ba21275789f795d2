// Images made in the program and sizes as a first-class idea: the New
// dialog's choices and the frames they make, File > New and its Untitled-N
// windows, Add Sizes, the Resize dialog's aspect lock and typed factor, and
// the size strip that follows the document.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/sizes/NewImageDialog.h"
#include "editor/dialogs/ResizeDialog.h"
#include "editor/pages/InfoPage.h"
#include "editor/views/SizeStrip.h"
#include "image/ImageTypeId.h"
#include "platform/Settings.h"
#include "processing/Resize.h"
#include "shell/MainFrame.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using Kind = NewImageSpec::Kind;
using Background = NewImageSpec::Background;

// Fixture that clears the dialog driver after each test, so a lambda that captured a test's locals
// is never run by a later test.
class NewImageTest : public test::AppTest {
protected:
    void TearDown() override
    {
        SetDialogDriver(nullptr);
        test::AppTest::TearDown();
    }
};

// The colour without its fourth byte (the alpha, where there is a plane).
RgbQuad Rgb(RgbQuad c)
{
    // Zeroes the fourth byte so colours compare on red, green and blue only, whatever the alpha
    // plane holds.
    c.reserved = 0;
    return c;
}

// The number of an "Untitled-N" name, or -1.
int UntitledNumber(const QString& name)
{
    // "Untitled-" is nine characters, so mid(9) takes the number: "Untitled-3" gives 3 and
    // "Untitled-x" gives -1.
    if (!name.startsWith(QStringLiteral("Untitled-"))) return -1;
    bool ok = false;
    const int n = name.mid(9).toInt(&ok);
    return ok ? n : -1;
}

TEST_F(NewImageTest, ChoicesMakeOneFramePerSizeOfTheKindDepthAndBackground)
{
    const RgbQuad orange = MakeRgb(200, 100, 50);
    // Each case describes a spec and what every frame it makes must be.
    struct Case {
        const char* what;
        Kind kind;
        std::vector<FrameSize> sizes;
        uint32_t depth;
        Background background;
        uint32_t hotX, hotY;
        // What every frame must be.
        uint32_t wantType, wantBpp;
        bool wantAlpha;
        uint8_t wantAlphaValue;
        bool wantTransparentIndex; // the pixels are the frame's transparent index
        RgbQuad wantColour;
        std::vector<std::pair<uint32_t, uint32_t>> wantHotspots; // per frame, ascending
    };
    const Case cases[] = {
        {"icon 32 bits transparent, sizes out of order", Kind::Icon, {{256, 256}, {16, 16}, {48, 48}, {32, 32}}, 32,
         Background::Transparent, 0, 0, TypeIco, 24, true, 0, false, MakeRgb(255, 255, 255), {}},
        {"icon 32 bits white", Kind::Icon, {{16, 16}}, 32, Background::White, 0, 0, TypeIco, 24, true, 255, false,
         MakeRgb(255, 255, 255), {}},
        {"cursor 8 bits transparent with hotspot", Kind::Cursor, {{32, 32}, {16, 16}}, 8, Background::Transparent, 30,
         16, TypeCur, 8, false, 0, true, MakeRgb(255, 255, 255), {{15, 8}, {30, 16}}},
        {"animated cursor 4 bits colour", Kind::AnimatedCursor, {{24, 24}}, 4, Background::Colour, 5, 6, TypeAni, 4,
         false, 0, false, MakeRgb(255, 0, 0), {{5, 6}}},
        {"icon 1 bit transparent", Kind::Icon, {{20, 20}, {40, 40}}, 1, Background::Transparent, 0, 0, TypeIco, 1,
         false, 0, true, MakeRgb(255, 255, 255), {}},
        {"picture 24 bits custom size in a colour", Kind::Picture, {{40, 30}}, 24, Background::Colour, 0, 0, TypePng,
         24, false, 0, false, orange, {}},
        {"picture 8 bits colour the palette lacks", Kind::Picture, {{9, 7}}, 8, Background::Colour, 0, 0, TypePng, 8,
         false, 0, false, orange, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewImageSpec spec;
        spec.kind = c.kind;
        spec.sizes = c.sizes;
        spec.depth = c.depth;
        spec.background = c.background;
        // The animated cursor case is checked against red, every other colour case against orange.
        spec.colour = c.background == Background::Colour && c.kind == Kind::AnimatedCursor ? MakeRgb(255, 0, 0) : orange;
        spec.hotspotX = c.hotX;
        spec.hotspotY = c.hotY;
        // The delay is set for every kind; only the animated cursor keeps it.
        spec.delay = 7;
        const std::vector<Raster> frames = MakeNewImageFrames(spec);
        ASSERT_EQ(frames.size(), c.sizes.size());
        // Frames come out in ascending size order, whatever order the spec lists them in.
        const std::vector<FrameSize> ascending = SortedSizes(c.sizes);
        for (size_t i = 0; i < frames.size(); ++i) {
            const Raster& f = frames[i];
            EXPECT_EQ(f.GetWidth(), ascending[i].width) << i;
            EXPECT_EQ(f.GetHeight(), ascending[i].height) << i;
            EXPECT_EQ(f.GetType(), c.wantType) << i;
            EXPECT_EQ(f.GetBpp(), c.wantBpp) << i;
            EXPECT_EQ(f.AlphaIsValid(), c.wantAlpha) << i;
            // One sample point, the middle column and a third of the way down, stands for the
            // whole flat background.
            const uint32_t cx = f.GetWidth() / 2, cy = f.GetHeight() / 3;
            if (c.wantAlpha) {
                EXPECT_EQ(f.AlphaGet(cx, cy), c.wantAlphaValue) << i;
            }
            if (c.wantTransparentIndex) {
                ASSERT_GE(f.GetTransIndex(), 0) << i;
                EXPECT_EQ(f.GetPixelIndex(cx, cy), uint8_t(f.GetTransIndex())) << i;
                EXPECT_TRUE(f.IsTransparent(cx, cy)) << i;
            } else {
                EXPECT_EQ(f.GetTransIndex(), -1) << i;
                const RgbQuad have = f.GetPixelColor(cx, cy);
                // Compared without alpha through MakeRgb, so only the visible colour counts.
                EXPECT_EQ(MakeRgb(have.red, have.green, have.blue), c.wantColour) << i;
            }
            if (!c.wantHotspots.empty()) {
                EXPECT_EQ(f.GetHotspotX(), c.wantHotspots[i].first) << i;
                EXPECT_EQ(f.GetHotspotY(), c.wantHotspots[i].second) << i;
            } else {
                // Kinds without a hotspot leave it at 0.
                EXPECT_EQ(f.GetHotspotX(), 0) << i;
            }
            EXPECT_EQ(f.GetFrameDelay(), c.kind == Kind::AnimatedCursor ? 7u : 0u) << i;
        }
    }
    // Nothing to make: no size, a zero side, a depth not offered.
    NewImageSpec none;
    // A default spec lists no size, so nothing is made.
    EXPECT_TRUE(MakeNewImageFrames(none).empty());
    none.sizes = {{0, 16}};
    // A zero side also gives no frames rather than an empty one.
    EXPECT_TRUE(MakeNewImageFrames(none).empty());
    none.sizes = {{16, 16}};
    none.depth = 16;
    // 16 bits is not among the depths offered, so the spec is refused as a whole.
    EXPECT_TRUE(MakeNewImageFrames(none).empty());
}

TEST_F(NewImageTest, DialogStartsAt32BitsTransparentAndDescribesTheChoices)
{
    CNewImageDialog d;
    NewImageSpec spec = d.Spec();
    EXPECT_EQ(spec.kind, Kind::Icon);
    EXPECT_EQ(spec.depth, 32u);
    EXPECT_EQ(spec.background, Background::Transparent);
    EXPECT_EQ(spec.sizes, (std::vector<FrameSize>{{32, 32}}));
    // The hotspot fields are enabled only for cursor kinds.
    EXPECT_FALSE(d.HotspotX()->isEnabled()) << "an icon has no hotspot";
    // Five depths are offered in the combo box.
    ASSERT_EQ(d.DepthBox()->count(), 5);

    d.KindButton(Kind::Cursor)->click();
    // Three usual sizes are added to the default 32 x 32, and a custom 20 x 10 size is switched on
    // below.
    for (uint32_t side : {16u, 48u, 256u}) d.SizeChoice()->SizeBox(side)->setChecked(true);
    d.SizeChoice()->CustomBox()->setChecked(true);
    d.SizeChoice()->CustomWidth()->setValue(20);
    d.SizeChoice()->CustomHeight()->setValue(10);
    // Index 2 in the depth box is 8 bits, as the spec read back shows.
    d.DepthBox()->setCurrentIndex(2);
    // Setting a colour also switches the background to Colour.
    d.SetColour(MakeRgb(1, 2, 3));
    EXPECT_TRUE(d.HotspotX()->isEnabled());
    // A hotspot beyond the smallest frame is kept as typed; scaling to each size happens when
    // frames are made.
    d.HotspotX()->setValue(200);
    d.HotspotY()->setValue(7);
    spec = d.Spec();
    EXPECT_EQ(spec.kind, Kind::Cursor);
    // The sizes come back sorted and merged: default 32, the three ticked sizes and the custom
    // one.
    EXPECT_EQ(spec.sizes, (std::vector<FrameSize>{{16, 16}, {20, 10}, {32, 32}, {48, 48}, {256, 256}}));
    EXPECT_EQ(spec.depth, 8u);
    EXPECT_EQ(spec.background, Background::Colour);
    EXPECT_EQ(spec.colour, MakeRgb(1, 2, 3));
    EXPECT_EQ(spec.hotspotX, 200u);
    EXPECT_EQ(spec.hotspotY, 7u);

    // Without a size there is nothing to make.
    for (uint32_t side : kUsualIconSizes) d.SizeChoice()->SizeBox(side)->setChecked(false);
    d.SizeChoice()->CustomBox()->setChecked(false);
    EXPECT_FALSE(d.OkButton()->isEnabled());
}

TEST_F(NewImageTest, FileNewOpensAnUntitledWindowPerImageNumberedUpward)
{
    CMainFrame frame;
    int runs = 0;
    // The driver replaces the dialog's modal run: it ticks 16 and 256 beside the default 32 and
    // accepts, so each run asks for three sizes.
    SetDialogDriver([&runs](QDialog& d) {
        auto* dialog = dynamic_cast<CNewImageDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        ++runs;
        dialog->SizeChoice()->SizeBox(16)->setChecked(true);
        dialog->SizeChoice()->SizeBox(256)->setChecked(true);
        return int(QDialog::Accepted);
    });
    frame.Router().RefreshAll();
    ASSERT_TRUE(frame.Router().Action(kCmdNewImage)->isEnabled());
    int first = -1;
    for (int k = 0; k < 2; ++k) {
        // Each execution makes a new child window and makes it active.
        ASSERT_TRUE(frame.Router().Execute(kCmdNewImage));
        CChildFrame* child = frame.ActiveChild();
        ASSERT_NE(child, nullptr);
        CIconView& editor = *child->GetEditor();
        ASSERT_EQ(editor.FrameCount(), 3u);
        const int sides[] = {16, 32, 256};
        for (int i = 0; i < 3; ++i) {
            const CFrameImage& f = *std::as_const(editor.GetImage()).GetFrame(i);
            EXPECT_EQ(int(f.GetWidth()), sides[i]);
            EXPECT_TRUE(f.AlphaIsValid());
            EXPECT_EQ(f.AlphaGet(3, 3), 0);
        }
        EXPECT_EQ(editor.GetFileType(), uint32_t(TypeIco));
        // An untitled image has no path until it is saved.
        EXPECT_FALSE(editor.GetPathName().has_value());
        const int n = UntitledNumber(editor.GetTitle());
        ASSERT_GT(n, 0) << editor.GetTitle().toStdString();
        EXPECT_EQ(child->windowTitle(), editor.GetTitle());
        if (k == 0) first = n;
        else EXPECT_EQ(n, first + 1);
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(frame.Children().size(), 2);
    // Cancelled: no window.
    SetDialogDriver([](QDialog&) { return int(QDialog::Rejected); });
    // Execute still succeeds when the dialog is cancelled, but no window is added.
    ASSERT_TRUE(frame.Router().Execute(kCmdNewImage));
    EXPECT_EQ(frame.Children().size(), 2);
}

TEST_F(NewImageTest, AnUntitledImageIsNamedOnTheInfoPageUntilSaved)
{
    test::SheetRig rig;
    // An image is opened first so the untitled one replaces a document that had a real path.
    ASSERT_TRUE(rig.child.OpenImage(WriteIcon("before.ico", 1), 0));
    NewImageSpec spec;
    spec.sizes = {{24, 24}};
    ASSERT_TRUE(rig.Editor().SetUntitledImage(MakeNewImageFrames(spec)));
    const QString name = rig.Editor().Document().UntitledName();
    ASSERT_GT(UntitledNumber(name), 0);
    CToolBarInfoPage& info = rig.Info();
    // Until saved, the untitled name fills both the path and the name fields and the window title.
    EXPECT_EQ(info.PathText()->text(), name);
    EXPECT_EQ(info.NameText()->text(), name);
    EXPECT_EQ(info.WidthText()->text(), QStringLiteral("24"));
    EXPECT_EQ(rig.child.windowTitle(), name);
    // Saved, it is named by its path.
    const QString saved = Path("made.ico");
    ASSERT_EQ(rig.Editor().SaveImageAs(saved, TypeIco, false, true), int(kSaved));
    // Saving clears the untitled name; the title then ends with the saved file name, in any case.
    EXPECT_TRUE(rig.Editor().Document().UntitledName().isEmpty());
    EXPECT_TRUE(rig.child.windowTitle().endsWith(QStringLiteral("made.ico"), Qt::CaseInsensitive))
        << rig.child.windowTitle().toStdString();
}

// A 4 x 4 frame at 32 bits: the left 2 x 2 block half opaque red and half
// transparent blue; the right block one (200, 0, 0), one (0, 0, 100) at
// alpha 128 and two transparent.
Raster HalfTransparentFixture()
{
    Raster r;
    // 24 bits with an alpha plane, everything first made transparent blue.
    r.Create(4, 4, 24, TypeIco);
    r.AlphaCreate();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            r.SetPixelColor(x, y, MakeRgb(0, 0, 255));
            r.AlphaSet(x, y, 0);
        }
    // Column 0 becomes opaque red and column 2 alternates by row; columns 1 and 3 stay transparent
    // blue.
    for (uint32_t y = 0; y < 4; ++y) {
        r.SetPixelColor(0, y, MakeRgb(255, 0, 0));
        r.AlphaSet(0, y, 255);
        r.SetPixelColor(2, y, y % 2 ? MakeRgb(200, 0, 0) : MakeRgb(0, 0, 100));
        r.AlphaSet(2, y, y % 2 ? 255 : 128);
    }
    return r;
}

TEST_F(NewImageTest, AddSizesIsOneEditThatAveragesByAlphaAndPlacesFramesBySize)
{
    CIconView view;
    std::vector<Raster> frames{HalfTransparentFixture()};
    ASSERT_TRUE(view.SetUntitledImage(std::move(frames)));
    // Sizes are added in any order and sorted in with the existing 4 x 4 frame.
    ASSERT_TRUE(view.AddSizes({{8, 8}, {2, 2}}, ResizeMethod::NearestPixel));
    // Both new sizes are recorded as a single undo step.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Add Sizes"});
    ASSERT_EQ(view.FrameCount(), 3u);
    const CEditableImage& image = std::as_const(view.GetImage());
    EXPECT_EQ(image.GetFrame(0)->GetWidth(), 2u);
    EXPECT_EQ(image.GetFrame(1)->GetWidth(), 4u);
    EXPECT_EQ(image.GetFrame(2)->GetWidth(), 8u);
    // The 4 x 4 frame moves from index 0 to index 1 because the 2 x 2 frame is inserted before it,
    // and the view follows it.
    EXPECT_EQ(view.GetCurrentFrame(), 1) << "the frame shown stays the same frame";
    // Shrunk: the colour of the transparent half does not bleed in.
    const CFrameImage& small = *image.GetFrame(0);
    ASSERT_TRUE(small.AlphaIsValid());
    // Each 2 x 2 pixel comes from a 2 x 2 block weighted by alpha; the rows repeat, so both rows
    // give the same result.
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(Rgb(small.GetPixelColor(0, y)), MakeRgb(255, 0, 0)) << y;
        // The left block holds two red pixels at alpha 255 and two at 0: alpha (255 + 255) / 4
        // rounds to 128 and the colour stays pure red.
        EXPECT_EQ(small.AlphaGet(0, y), 128) << y;
        // (200 * 255 + 0 * 128) / 383 red, 100 * 128 / 383 blue, 383 / 4 alpha.
        EXPECT_EQ(Rgb(small.GetPixelColor(1, y)), MakeRgb(133, 0, 33)) << y;
        EXPECT_EQ(small.AlphaGet(1, y), 96) << y;
    }
    // Enlarged by the chosen method: nearest pixel repeats each pixel.
    const CFrameImage& big = *image.GetFrame(2);
    // The 8 x 8 frame is compared against the 4 x 4 frame, each big pixel equal to the source
    // pixel at half its coordinates.
    const Raster& source = *image.GetFrame(1);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(big.GetPixelColor(x, y), source.GetPixelColor(x / 2, y / 2)) << x << "," << y;
            ASSERT_EQ(big.AlphaGet(x, y), source.AlphaGet(x / 2, y / 2)) << x << "," << y;
        }
    // One undo removes both added sizes, and one redo restores them.
    view.Undo(1);
    EXPECT_EQ(view.FrameCount(), 1u);
    view.Redo(1);
    EXPECT_EQ(view.FrameCount(), 3u);
    // Removing a frame is one edit as well.
    view.SelectFrame(0);
    ASSERT_TRUE(view.RemoveCurrentFrame());
    EXPECT_EQ(view.History().GetUndoLabels(), (std::vector<std::string>{"Remove Frame", "Add Sizes"}));
    EXPECT_EQ(view.FrameCount(), 2u);
}

TEST_F(NewImageTest, EachSizeComesFromTheSmallestFrameAtLeastAsLargeElseTheLargest)
{
    Raster f16, f48, f256, wide;
    f16.Create(16, 16, 24);
    f48.Create(48, 48, 24);
    f256.Create(256, 256, 24);
    wide.Create(64, 20, 24);
    // The list order is deliberately not by size: indices are 0 f48, 1 f16, 2 f256, 3 wide.
    const std::vector<const Raster*> frames{&f48, &f16, &f256, &wide};
    struct Case {
        FrameSize size;
        int want;
    };
    // For 20 x 20 the 64 x 20 frame is picked over 48 x 48: its 1280 pixels are fewer than 2304,
    // so smallest is not judged by width. At 24 x 24 wide is too short, so f48 is used; 300 x 300
    // fits none and takes the largest, f256.
    const Case cases[] = {{{32, 32}, 0}, {{16, 16}, 1}, {{20, 20}, 3}, {{24, 24}, 0}, {{300, 300}, 2},
                          {{60, 18}, 3}, {{64, 48}, 2}, {{1, 1}, 1}};
    for (const Case& c : cases) EXPECT_EQ(BestSourceFrame(frames, c.size), c.want) << c.size.width << "x" << c.size.height;
    // An empty list gives -1.
    EXPECT_EQ(BestSourceFrame({}, {16, 16}), -1);
}

TEST_F(NewImageTest, AddSizesKeepsAPalettedFramesDepthAndTransparentIndex)
{
    NewImageSpec spec;
    spec.kind = Kind::Cursor;
    spec.sizes = {{32, 32}};
    spec.depth = 8;
    spec.hotspotX = 31;
    spec.hotspotY = 16;
    std::vector<Raster> frames = MakeNewImageFrames(spec);
    ASSERT_EQ(frames.size(), 1u);
    // A black opaque square in the transparent background.
    for (uint32_t y = 8; y < 24; ++y)
        for (uint32_t x = 8; x < 24; ++x) frames[0].SetPixelColor(x, y, MakeRgb(0, 0, 0));
    CIconView view;
    ASSERT_TRUE(view.SetUntitledImage(std::move(frames)));
    // Bicubic is asked for, yet the new frame keeps 8 bits and the transparent index.
    ASSERT_TRUE(view.AddSizes({{16, 16}}, ResizeMethod::Bicubic));
    const CFrameImage& small = *std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(small.GetWidth(), 16u);
    EXPECT_EQ(small.GetBpp(), 8u);
    EXPECT_EQ(small.GetType(), uint32_t(TypeCur));
    // The hotspot (31, 16) is halved with truncation to (15, 8).
    EXPECT_EQ(small.GetHotspotX(), 15u);
    EXPECT_EQ(small.GetHotspotY(), 8u);
    ASSERT_GE(small.GetTransIndex(), 0);
    // The corner stays transparent while the square's corner at (8, 8) stays opaque black.
    EXPECT_TRUE(small.IsTransparent(0, 0));
    EXPECT_FALSE(small.IsTransparent(8, 8));
    EXPECT_EQ(Rgb(small.GetPixelColor(8, 8)), MakeRgb(0, 0, 0));
}

TEST_F(NewImageTest, ResizeKeepsProportionsAndTakesTypedFactors)
{
    struct Case {
        const char* what;
        bool lock;
        CResizeDialog::Edit field; // typed into, unless `factor` is given
        const char* text;
        const char* factor;
        uint64_t wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"width with the lock", true, CResizeDialog::WidthPx, "64", nullptr, 64, 32},
        {"height with the lock", true, CResizeDialog::HeightPx, "5", nullptr, 10, 5},
        {"inches with the lock", true, CResizeDialog::WidthIn, "1", nullptr, 96, 48},
        {"width without the lock", false, CResizeDialog::WidthPx, "10", nullptr, 10, 16},
        {"factor 2.5", true, CResizeDialog::WidthPx, nullptr, "2.5", 80, 40},
        {"factor 1/2", true, CResizeDialog::WidthPx, nullptr, "1/2", 16, 8},
        {"factor 150%", true, CResizeDialog::WidthPx, nullptr, "150%", 48, 24},
        {"not a factor", true, CResizeDialog::WidthPx, nullptr, "abc", 32, 16},
        {"factor 0", true, CResizeDialog::WidthPx, nullptr, "0", 32, 16},
        {"factor 1/0", true, CResizeDialog::WidthPx, nullptr, "1/0", 32, 16},
    };
    for (const Case& c : cases) {
        // A 32 x 16 image at 96 dpi, so 1 inch is 96 pixels.
        CResizeDialog d(32, 16, 96, 96);
        EXPECT_TRUE(d.AspectLock()->isChecked()) << c.what << ": on by default";
        d.AspectLock()->setChecked(c.lock);
        // Either the multiply field or one size field is typed into, one per case.
        if (c.factor) d.MultiplyField()->Type(QString::fromLatin1(c.factor));
        else d.Field(c.field)->Type(QString::fromLatin1(c.text));
        // With the lock, a typed side fixes the other at the 2:1 ratio: height 5 gives width 10.
        EXPECT_EQ(d.Fields().width, c.wantWidth) << c.what;
        EXPECT_EQ(d.Fields().height, c.wantHeight) << c.what;
        // Invalid factors such as "abc", 0 or 1/0 leave 32 x 16 unchanged, and every valid factor
        // refills the width field.
        EXPECT_EQ(d.Field(CResizeDialog::WidthPx)->Text(), QString::number(c.wantWidth)) << c.what;
        if (c.factor) {
            // The factor field keeps the text as typed, such as "150%", rather than rewriting it.
            EXPECT_EQ(d.MultiplyField()->Text(), QString::fromLatin1(c.factor)) << c.what << ": typed text kept";
        }
    }
    // The arrows still step through the table.
    CResizeDialog d(32, 16, 96, 96);
    d.MultiplyField()->Type(QStringLiteral("3"));
    // Stepping down from a typed 3 lands on the table's 1/2, which halves the width to 16.
    d.MultiplyField()->Step(-1);
    EXPECT_EQ(d.MultiplyField()->Text(), QStringLiteral("1/2"));
    EXPECT_EQ(d.Fields().width, 16u);
}

TEST_F(NewImageTest, SizeStripShowsEveryFrameAndFollowsEditsUndoAndClicks)
{
    CChildFrame child;
    CSizeStrip* strip = child.SizeStrip();
    ASSERT_NE(strip, nullptr);
    CIconView& view = *child.GetEditor();
    NewImageSpec spec;
    spec.sizes = {{16, 16}, {32, 32}};
    ASSERT_TRUE(view.SetUntitledImage(MakeNewImageFrames(spec)));
    ASSERT_EQ(strip->FrameCount(), 2);
    // Transparent: each background shows through.
    EXPECT_EQ(strip->Cell(0, CSizeStrip::Light).pixel(5, 5), strip->Cell(1, CSizeStrip::Light).pixel(5, 5));
    EXPECT_NE(strip->Cell(0, CSizeStrip::Light).pixel(5, 5), strip->Cell(0, CSizeStrip::Dark).pixel(5, 5));
    // A 32 x 32 frame is drawn at its own size.
    EXPECT_EQ(strip->Cell(1, CSizeStrip::Checkerboard).size(), QSize(32, 32));

    // An edit of frame 1: an opaque green pixel at the top-left.
    view.SelectFrame(1);
    // An edit on frame 1 runs through the executor's begin, change and end calls so it becomes one
    // undo step the strip is told about.
    ASSERT_TRUE(view.Executor().BeginEdit("Test", false));
    CFrameImage& frame = *view.GetImage().GetFrame(1);
    // Frame row 31 is drawn as the top row of the cell, at pixel (0, 0).
    frame.SetPixelColor(0, 31, MakeRgb(0, 255, 0));
    frame.AlphaSet(0, 31, 255);
    view.Executor().EditChanged();
    view.Executor().EndEdit(1);
    // An opaque pixel looks the same over every background.
    for (int b = 0; b < CSizeStrip::kBackgroundCount; ++b)
        EXPECT_EQ(strip->Cell(1, CSizeStrip::Background(b)).pixel(0, 0), qRgb(0, 255, 0)) << b;
    // Undo and redo both redraw the cell.
    view.Undo(1);
    EXPECT_NE(strip->Cell(1, CSizeStrip::Dark).pixel(0, 0), qRgb(0, 255, 0));
    view.Redo(1);
    EXPECT_EQ(strip->Cell(1, CSizeStrip::Dark).pixel(0, 0), qRgb(0, 255, 0));

    // A new size appears; clicking a row shows that frame.
    ASSERT_TRUE(view.AddSizes({{48, 48}}, ResizeMethod::NearestPixel));
    ASSERT_EQ(strip->FrameCount(), 3);
    // The 48 x 48 frame is made from the edited 32 x 32 frame, so it starts with the green corner
    // too.
    EXPECT_EQ(strip->Cell(2, CSizeStrip::Dark).pixel(0, 0), qRgb(0, 255, 0));
    // Clicking a row selects that frame in both the view and the strip.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->RowRect(0).center());
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    EXPECT_EQ(strip->CurrentFrame(), 0);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->RowRect(2).center());
    EXPECT_EQ(view.GetCurrentFrame(), 2);

    // A photograph is listed by its size, not shown three times at 1:1.
    std::vector<Raster> photo{test::MakePicture(600, 40, 3)};
    // Answers No to the save question so replacing the edited document does not block.
    view.SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
    ASSERT_TRUE(view.SetUntitledImage(std::move(photo)));
    ASSERT_EQ(strip->FrameCount(), 1);
    // A 600 x 40 picture gets no thumbnail cell, and the strip stays narrower than the picture.
    EXPECT_TRUE(strip->Cell(0, CSizeStrip::Light).isNull());
    EXPECT_LT(strip->sizeHint().width(), 600);
}

} // namespace
} // namespace vex
