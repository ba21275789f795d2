// Painting with alpha: the pencil's half-transparent colour written as is
// or blended over, the eraser and Delete making pixels transparent, and a
// colour a palette cannot hold taking the nearest entry with a note for the
// status bar.

#include <QSignalSpy>

#include "editing/FramePaint.h"
#include "editor/ToolSettings.h"
#include "editor/views/EditorStatus.h"
#include "tests/app/ToolTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;

// Left half opaque white, right half transparent black, 24 bits + alpha.
Raster HalfWhite32()
{
    Raster r;
    r.Create(16, 16, 24, 0);
    r.AlphaCreate();
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const bool white = x < 8;
            r.SetPixelColor(x, y, white ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0));
            // Alpha is set per pixel and depends only on x, so every row looks the same and row
            // order does not matter here.
            r.AlphaSet(int64_t{x}, int64_t{y}, white ? 255 : 0);
        }
    return r;
}

// A 4-bit standard palette picture whose transparent index is entry 0.
Raster Paletted4()
{
    // DecreaseBpp cuts the picture to 4 bits. Index 0 then becomes the transparent entry that the
    // palette tests rely on.
    Raster r = MakePicture(16, 16, 9);
    r.DecreaseBpp(4, false);
    r.SetTransIndex(0);
    return r;
}

struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Rgba RgbaAt(const CFrameImage& f, int x, int yFromTop)
{
    // Turns a top-down y into the stored bottom-up row. With 16 rows, y 2 is row 13.
    const int64_t row = int64_t(f.GetHeight()) - 1 - yFromTop;
    const RgbQuad c = f.GetPixelColor(x, row);
    // Without an alpha channel, every pixel reads as fully opaque, 255.
    return Rgba{c.red, c.green, c.blue, f.AlphaIsValid() ? int(f.AlphaGet(x, row)) : 255};
}

class ToolAlphaTest : public test::ToolRig {
protected:
    // The tool pages' settings drive the editor, as in the program.
    void UsePages(uint32_t foreground, bool blendOver)
    {
        // A fresh settings object on each call, held here so that it lives as long as the view
        // that points at it.
        pages_ = std::make_unique<CToolSettings>();
        pages_->SetForeground(foreground);
        pages_->SetBlendOver(blendOver);
        view_->SetToolSettings(pages_.get());
    }
    void TearDown() override
    {
        // The view is released first because it holds a pointer to pages_.
        view_.reset();
        pages_.reset();
        test::ToolRig::TearDown();
    }
    std::unique_ptr<CToolSettings> pages_;
};

TEST_F(ToolAlphaTest, PencilPaintsAHalfTransparentColourReplacedOrBlended)
{
    // RGB(200, 100, 50) at alpha 128. Over opaque white, source over gives
    // (200·128 + 255·127) / 255 per channel, rounded: 227, 177, 152, opaque.
    const uint32_t colour = ColorRefWithAlpha(0x003264C8, 128);
    struct Case {
        const char* what;
        bool blend;
        QPoint at;
        Rgba want;
    };
    const Case cases[] = {
        {"replace on white", false, {2, 2}, {200, 100, 50, 128}},
        {"replace on transparent", false, {12, 2}, {200, 100, 50, 128}},
        {"blend over white", true, {2, 2}, {227, 177, 152, 255}},
        {"blend over transparent", true, {12, 2}, {200, 100, 50, 128}},
    };
    // Each case runs SetUp and TearDown itself, so every case starts from a fresh rig and a fresh
    // HalfWhite32 picture.
    for (const Case& c : cases) {
        SetUp();
        Show(HalfWhite32(), 3);
        UsePages(colour, c.blend);
        view_->SelectTool(ToolPencil);
        Click(c.at);
        EXPECT_EQ(RgbaAt(Frame(), c.at.x(), c.at.y()), c.want) << c.what;
        // Its neighbours are untouched.
        EXPECT_EQ(RgbaAt(Frame(), c.at.x() + 1, c.at.y()).a, c.at.x() < 8 ? 255 : 0) << c.what;
        EXPECT_EQ(Labels(), std::vector<std::string>{"Pencil"}) << c.what;
        TearDown();
    }
    // Blending twice over transparent: alpha 128 + 128·127/255 = 192.
    SetUp();
    Show(HalfWhite32(), 3);
    UsePages(colour, true);
    view_->SelectTool(ToolPencil);
    // Two clicks are two strokes, so the second blends over the result of the first. The colour
    // stays (200, 100, 50) because both strokes paint it.
    Click({12, 2});
    Click({12, 2});
    EXPECT_EQ(RgbaAt(Frame(), 12, 2), (Rgba{200, 100, 50, 192}));
    TearDown();
    // One stroke passing a pixel again blends it once.
    SetUp();
    Show(HalfWhite32(), 3);
    UsePages(colour, true);
    view_->SelectTool(ToolPencil);
    // The path comes back to (12, 2), but as one stroke that pixel keeps alpha 128 instead of
    // rising to 192 as with two clicks.
    Drag({{12, 2}, {12, 2}, {14, 2}, {12, 2}});
    for (int x = 12; x <= 14; ++x) EXPECT_EQ(RgbaAt(Frame(), x, 2), (Rgba{200, 100, 50, 128})) << x;
    EXPECT_EQ(Labels(), std::vector<std::string>{"Pencil"});
    TearDown();
}

TEST_F(ToolAlphaTest, EraserAndDeleteMakePixelsTransparent)
{
    struct Case {
        const char* what;
        Raster picture;
    };
    // One picture with an alpha channel and one whose palette index 0 is transparent. Each is
    // tried with the eraser and with Delete.
    const Case cases[] = {{"32-bit", HalfWhite32()}, {"4-bit with a transparent index", Paletted4()}};
    for (const Case& c : cases) {
        for (const bool erase : {true, false}) {
            const std::string what = std::string(c.what) + (erase ? ", eraser" : ", Delete");
            SetUp();
            Show(c.picture, 3);
            if (erase) {
                view_->SelectTool(ToolEraser);
                Click({4, 4}); // half side 2: pixels 2..5
            } else {
                view_->SelectAll();
                EXPECT_TRUE(view_->ClearSelection()) << what;
            }
            const CFrameImage& f = Frame();
            const int64_t row = int64_t(f.GetHeight()) - 1 - 4;
            EXPECT_TRUE(f.IsTransparent(4, row)) << what;
            // Transparency is checked per format: black at alpha 0 where alpha exists, otherwise
            // the transparent index 0.
            if (f.AlphaIsValid()) {
                EXPECT_EQ(RgbaAt(f, 4, 4), (Rgba{0, 0, 0, 0})) << what;
            } else {
                EXPECT_EQ(f.GetPixelIndex(4, row), 0) << what << ": the transparent index";
            }
            // The eraser stops at its square; Delete clears the whole frame.
            if (erase) {
                // Column 7 lies just past the eraser's square, so both its index and its colour
                // must match the picture as it was before the click.
                EXPECT_EQ(f.GetPixelIndex(7, row), c.picture.GetPixelIndex(7, row)) << what;
                EXPECT_EQ(f.GetPixelColor(7, row), c.picture.GetPixelColor(7, row)) << what;
            } else {
                // Stored row 0 at x 15 is a corner that the eraser's square never reaches.
                EXPECT_TRUE(f.IsTransparent(15, 0)) << what;
            }
            TearDown();
        }
    }
}

TEST_F(ToolAlphaTest, AColourThePaletteLacksTakesTheNearestEntryWithANote)
{
    struct Case {
        const char* what;
        uint32_t colour; // 0x00BBGGRR
        const char* hex;
        bool noted;
    };
    const Case cases[] = {
        {"a green the palette lacks", 0x001EC80A, "#0AC81E", true},
        {"black, held only by the transparent entry", 0x00000000, "#000000", true},
        {"white, which it holds", 0x00FFFFFF, "#FFFFFF", false},
    };
    for (const Case& c : cases) {
        SetUp();
        Show(Paletted4(), 3);
        CEditorStatus status;
        // The spy counts each Noted signal that the status object emits while it watches the view.
        status.Watch(view_.get());
        QSignalSpy notes(&status, &CEditorStatus::Noted);
        settings_.foreground = c.colour;
        view_->SelectTool(ToolPencil);
        Click({5, 5});
        const CFrameImage& f = Frame();
        const int64_t row = int64_t(f.GetHeight()) - 1 - 5;
        const uint8_t index = f.GetPixelIndex(5, row);
        // Even for black, which entry 0 holds, the pixel must take the entry that
        // NearestOpaqueIndex picks, never the transparent one.
        EXPECT_EQ(index, NearestOpaqueIndex(f, ColorRefToRgb(c.colour))) << c.what;
        EXPECT_NE(index, 0) << c.what << ": never the transparent index";
        EXPECT_FALSE(f.IsTransparent(5, row)) << c.what;
        const RgbQuad got = f.GetPaletteColor(index);
        // There is exactly one note when the palette lacks the colour and none when it holds it.
        // The status text is empty exactly when no note was sent.
        ASSERT_EQ(notes.count(), c.noted ? 1 : 0) << c.what;
        EXPECT_EQ(status.NoteText().isEmpty(), !c.noted) << c.what;
        if (c.noted) {
            const QString text = notes.at(0).at(0).toString();
            // The note gives the requested colour as #RRGGBB, then the colour and index of the
            // entry actually used.
            EXPECT_EQ(text, QString::asprintf("This 4-bit frame has no %s: drawn with its nearest colour "
                                              "#%02X%02X%02X (entry %d)",
                                              c.hex, got.red, got.green, got.blue, int(index)))
                << text.toStdString();
        } else {
            // Without a note, the entry's colour equals the requested colour exactly.
            EXPECT_EQ(got, ColorRefToRgb(c.colour)) << c.what;
        }
        TearDown();
    }
}

// The fill tool chooses its entry as the pencil does: an opaque colour never
// lands on the transparent entry, one under half opacity takes it.
TEST_F(ToolAlphaTest, FillOnAPaletteKeepsOpaqueAndTransparentApart)
{
    struct Case {
        const char* what;
        uint32_t colour; // transparency in the top byte
        bool transparent;
    };
    const Case cases[] = {
        {"opaque black, held only by the transparent entry", 0x00000000, false},
        {"opaque white", 0x00FFFFFF, false},
        {"black at alpha 0", 0xFF000000, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Show(Paletted4(), 3);
        settings_.foreground = c.colour;
        view_->SelectTool(ToolFill);
        Click({5, 5});
        const CFrameImage& f = Frame();
        const int64_t row = int64_t(f.GetHeight()) - 1 - 5;
        // Only the alpha 0 case may land on entry 0 and read as transparent. Opaque black must go
        // to another entry even though entry 0 holds black.
        EXPECT_EQ(f.IsTransparent(5, row), c.transparent) << c.what;
        EXPECT_EQ(f.GetPixelIndex(5, row) == 0, c.transparent) << c.what;
        TearDown();
    }
}

} // namespace
} // namespace vex
