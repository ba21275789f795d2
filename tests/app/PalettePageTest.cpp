// The palette page: the cell geometry and hit test, the page following the
// current frame's palette, an entry edited through the colour dialog
// reaching the frame as one undoable "Updated Palette." edit that marks the
// image modified, palette files loaded and saved with their messages, and
// the "Edit the Palette..." command bringing the page to the front.

#include <fstream>
#include <vector>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "editor/pages/PaletteGrid.h"
#include "editor/pages/PalettePage.h"
#include "image/PaletteFile.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;

// A palette entry as r,g,b,a for messages.
std::string Show(const RgbQuad& q)
{
    // Checks the palette grid geometry as plain arithmetic, then drives the palette page of a tool
    // sheet rig using icons written to disk. PalettePageTest writes 4-bit icons whose second frame
    // differs at entry 3, finds the page in the sheet's palette slot, and compares the page's
    // entries with the current frame's palette read from the image. Colour, file and prompt
    // choosers are replaced by lambdas, so edits, loads and saves run without dialogs. Each edit
    // is checked for one undo entry, the modified mark and a clean undo. Show turns an entry into
    // r,g,b,a text so that failures print readable values.
    return std::to_string(q.red) + "," + std::to_string(q.green) + "," + std::to_string(q.blue) + "," +
           std::to_string(q.reserved);
}

// The pointer moves over the grid with no button down.
void MoveOver(QWidget* grid, QPoint at)
{
    // A move event with no button down; its global position comes from mapping the local point
    // onto the screen.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), grid->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent synchronously, so the page has already reacted when this returns.
    QCoreApplication::sendEvent(grid, &move);
}

// Each case gives a grid size, the cell size it must yield, some cell rectangles, and some points
// tested against a palette count.
TEST(PaletteGridGeometry, CellsAndHitTestFollowTheGridSize)
{
    struct Cell {
        int index;
        QRect rect;
    };
    struct Hit {
        QPoint at;
        int count;
        int index;
    };
    struct Case {
        const char* name;
        QSize grid;
        int cellWidth, cellHeight;
        std::vector<Cell> cells;
        std::vector<Hit> hits;
    };
    // Cells start at 14,14, sixteen to a row, on a pitch one pixel wider than the cell: for 11 x
    // 11, cell 17 is row 1, column 1 at 14 + 12 = 26, and in the tiny grid cell 18 is row 1,
    // column 2 at 18,16. A point in a gap belongs to the cell before it, an index at or past the
    // count gives -1, and cells never shrink below one pixel.
    const Case cases[] = {
        {"cells of 11 x 11",
         {192, 192},
         11,
         11,
         {{0, {14, 14, 11, 11}}, {17, {26, 26, 11, 11}}, {255, {14 + 15 * 12, 14 + 15 * 12, 11, 11}}},
         {{{14, 14}, 256, 0},
          {{13, 20}, 256, -1},                      // in the left margin
          {{20, 13}, 256, -1},                      // in the top margin
          {{25, 14}, 256, 0},                       // the gap after cell 0 counts as cell 0
          {{26, 14}, 256, 1},
          {{14 + 3 * 12, 14 + 2 * 12}, 256, 35},
          {{14 + 3 * 12, 14 + 2 * 12}, 35, -1},     // not below the count
          {{14 + 3 * 12, 14 + 2 * 12}, 36, 35},
          {{14 + 16 * 12, 14}, 256, -1},            // right of the last column
          {{14, 14 + 16 * 12}, 256, -1}}},          // below the last row
        {"wide and flat",
         {320, 160},
         19,
         9,
         {{1, {34, 14, 19, 9}}, {16, {14, 24, 19, 9}}},
         {{{34, 24}, 256, 17}}},
        {"a tiny grid keeps cells of one pixel",
         {10, 10},
         1,
         1,
         {{0, {14, 14, 1, 1}}, {18, {18, 16, 1, 1}}},
         {{{14, 14}, 256, 0}, {{15, 14}, 256, 0}, {{18, 16}, 256, 18}, {{14 + 32, 14}, 256, -1}}},
        {"no grid at all", {0, 0}, 1, 1, {{255, {44, 44, 1, 1}}}, {{{44, 44}, 256, 255}}},
    };
    for (const Case& c : cases) {
        // ForGrid derives the cell width and height from the grid size alone.
        const PaletteGridGeometry g = PaletteGridGeometry::ForGrid(c.grid);
        EXPECT_EQ(g.cellWidth, c.cellWidth) << c.name;
        EXPECT_EQ(g.cellHeight, c.cellHeight) << c.name;
        for (const Cell& cell : c.cells) {
            const QRect have = g.CellRect(cell.index);
            EXPECT_EQ(have, cell.rect) << c.name << ": cell " << cell.index << " have " << have.x() << "," << have.y()
                                       << " " << have.width() << "x" << have.height();
        }
        for (const Hit& hit : c.hits)
            EXPECT_EQ(g.HitTest(hit.at, hit.count), hit.index)
                << c.name << ": at " << hit.at.x() << "," << hit.at.y() << " count " << hit.count;
    }
}

// Adds icon writing and readers for the page's and the frame's palettes on top of the tool sheet
// fixture.
class PalettePageTest : public test::ToolSheetTest {
protected:
    // A 16 x 16 icon of 4 bits per pixel; frame 1 (when there is one) has
    // entry 3 changed so the frames' palettes differ.
    QString WriteFourBitIcon(const char* name, int frames)
    {
        std::vector<Raster> list;
        for (int i = 0; i < frames; ++i) {
            Raster r = test::MakePicture(16, 16, uint8_t(40 * i));
            // Reducing to 4 bits leaves a 16-entry palette, the count later tests rely on.
            EXPECT_TRUE(r.DecreaseBpp(4, false));
            if (i == 1) r.SetPaletteColor(3, 1, 2, 3, 0);
            list.push_back(std::move(r));
        }
        const QString p = Path(name);
        // Every frame goes into one icon file, so frame 1 can be selected after opening.
        EXPECT_TRUE(test::WriteFrames(p, TypeIco, list));
        return p;
    }

    // The palette slot must hold a CToolBarPalette; otherwise the cast returns null and the
    // dereference fails.
    CToolBarPalette& Page(SheetRig& rig)
    {
        return *qobject_cast<CToolBarPalette*>(rig.bar.Sheet()->Page(kSlotPalette));
    }

    // Copies as many entries as GetNumColors reports, read through the const image.
    static std::vector<RgbQuad> FramePalette(CIconView& view, int frame)
    {
        const CFrameImage* f = std::as_const(view.GetImage()).GetFrame(frame);
        return std::vector<RgbQuad>(f->GetPalette(), f->GetPalette() + f->GetNumColors());
    }

    // Reads through Count and Entry, so it shows what the page holds rather than the frame.
    static std::vector<RgbQuad> PageEntries(const CToolBarPalette& page)
    {
        std::vector<RgbQuad> out;
        for (int i = 0; i < page.Count(); ++i) out.push_back(page.Entry(i));
        return out;
    }
};

// The page reloads when the selected frame changes and empties for an image that has no palette.
TEST_F(PalettePageTest, ThePageFollowsTheCurrentFramesPalette)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("two.ico", 2), 0));
    CToolBarPalette& page = Page(rig);
    EXPECT_EQ(rig.bar.Sheet()->tabText(rig.bar.Sheet()->indexOf(&page)), QStringLiteral("Palette"));
    EXPECT_EQ(page.Count(), 16);
    EXPECT_EQ(PageEntries(page), FramePalette(rig.Editor(), 0));

    rig.Editor().SelectFrame(1);
    EXPECT_EQ(Show(page.Entry(3)), "1,2,3,0") << "the page shows frame 1's own palette";

    // A 24-bit image has no palette: every cell is empty.
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("deep.ico", 16, 16), 0));
    EXPECT_EQ(Page(rig).Count(), 0);
}

// Hovering over a cell below the count selects it and updates the information label; hovering past
// the count keeps the selection, and a click also selects.
TEST_F(PalettePageTest, PointingAtACellSelectsItAndShowsItsColour)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
    CToolBarPalette& page = Page(rig);
    EXPECT_EQ(page.Information()->text(), QStringLiteral("RGBA \t= (0,0,0,0)\nIndex\t= 0"));
    // At 206 x 206 the geometry gives 11-pixel cells, checked before any position is taken from
    // it.
    page.Grid()->resize(206, 206);
    const PaletteGridGeometry g = page.Grid()->Geometry();
    ASSERT_EQ(g.cellWidth, 11);

    MoveOver(page.Grid(), g.CellRect(9).center());
    EXPECT_EQ(page.Selected(), 9);
    const RgbQuad e = page.Entry(9);
    EXPECT_EQ(page.Information()->text(),
              QString::asprintf("RGBA \t= (%d,%d,%d,%d)\nIndex\t= 9", e.red, e.green, e.blue, e.reserved));
    // Past the count nothing changes.
    MoveOver(page.Grid(), g.CellRect(40).center());
    EXPECT_EQ(page.Selected(), 9);
    QTest::mouseClick(page.Grid(), Qt::LeftButton, {}, g.CellRect(2).center());
    EXPECT_EQ(page.Selected(), 2);
}

// Double-clicking cell 5 asks the stubbed colour chooser and writes its answer into entry 5 only.
TEST_F(PalettePageTest, AnEditedEntryReachesTheFrameAsOneUndoableEdit)
{
    struct Case {
        const char* name;
        bool alpha;
        QColor chosen;
        RgbQuad want; // entry 5 of the frame afterwards (blue, green, red, alpha)
    };
    // For a plain colour the chosen 10,200,30 is stored as blue 30, green 200, red 10, with alpha
    // 0.
    const Case cases[] = {
        {"colour", false, QColor(10, 200, 30), RgbQuad{30, 200, 10, 0}},
        // The alpha comes from the red of the chosen colour.
        {"alpha, pure red", true, QColor(255, 0, 0), RgbQuad{}},
    };
    for (const Case& c : cases) {
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
        CIconView& view = rig.Editor();
        CToolBarPalette& page = Page(rig);
        const std::vector<RgbQuad> before = FramePalette(view, 0);
        RgbQuad want = c.want;
        // With the alpha box ticked the colour bytes stay as they were and the alpha takes 255,
        // the red of pure red.
        if (c.alpha) want = RgbQuad{before[5].blue, before[5].green, before[5].red, 255};
        page.AlphaBox()->setChecked(c.alpha);
        QColor offered;
        page.SetColourChooser([&](QWidget*, const QColor& initial) {
            offered = initial;
            return std::optional<QColor>(c.chosen);
        });
        QSignalSpy edited(&view, &CIconView::FrameEdited);
        page.Grid()->resize(206, 206);
        QTest::mouseDClick(page.Grid(), Qt::LeftButton, {}, page.Grid()->Geometry().CellRect(5).center());

        const QColor wantOffered = c.alpha ? QColor(0, 0, 0) : QColor(before[5].red, before[5].green, before[5].blue);
        EXPECT_EQ(offered, wantOffered) << c.name << ": the dialog starts from the entry";
        const std::vector<RgbQuad> after = FramePalette(view, 0);
        EXPECT_EQ(Show(after[5]), Show(want)) << c.name;
        for (size_t i = 0; i < after.size(); ++i)
            if (i != 5) {
                EXPECT_EQ(Show(after[i]), Show(before[i])) << c.name << ": entry " << i;
            }
        EXPECT_EQ(Show(page.Entry(5)), Show(want)) << c.name;
        EXPECT_TRUE(page.Changed()) << c.name;
        EXPECT_EQ(page.Selected(), 5) << c.name;
        // Exactly one undo entry in either mode.
        ASSERT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Updated Palette."}) << c.name;
        EXPECT_TRUE(view.IsModified()) << c.name;
        EXPECT_TRUE(view.GetTitle().endsWith(QStringLiteral(" *"))) << c.name << ": have " << view.GetTitle().toStdString();
        EXPECT_GE(edited.count(), 1) << c.name << ": the frame strip hears of the change";

        // One step of undo restores the palette, the page entries and the unmodified state.
        view.Undo(1);
        EXPECT_EQ(FramePalette(view, 0), before) << c.name << ": undo";
        EXPECT_EQ(PageEntries(page), before) << c.name << ": the page follows the undo";
        EXPECT_FALSE(view.IsModified()) << c.name;
    }
}

// A floating selection is committed before the palette edit, and an image freshly opened from disk
// becomes modified.
TEST_F(PalettePageTest, APaletteEditCommitsTheFloatingSelectionAndMarksASavedImageModified)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
    CIconView& view = rig.Editor();
    ASSERT_FALSE(view.IsModified());
    Raster lifted;
    // A 2 x 2, 24-bit raster is set as the floating selection over the rectangle set just after
    // it.
    lifted.Create(2, 2, 24);
    view.GetImage().SetSelectionRect(3, 4, 5, 6, false);
    view.GetImage().SetFloatingSelection(&lifted);
    CToolBarPalette& page = Page(rig);
    page.SetColourChooser([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(1, 2, 3)); });
    page.EditEntry(0);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    EXPECT_EQ(Show(FramePalette(view, 0)[0]), "1,2,3,0");
    EXPECT_TRUE(view.IsModified());
}

// Cancelling the chooser or answering with the entry's own colour leaves no undo entry, no
// modified mark and no changed flag.
TEST_F(PalettePageTest, NoEditWithoutANewColour)
{
    struct Case {
        const char* name;
        std::optional<QColor> answer;
    };
    const Case cases[] = {{"cancelled", std::nullopt}, {"the same colour", QColor()}};
    for (const Case& c : cases) {
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
        CToolBarPalette& page = Page(rig);
        // When the case holds a value, the lambda answers with the colour it was offered;
        // otherwise it returns nullopt, as a cancel.
        page.SetColourChooser([&](QWidget*, const QColor& initial) { return c.answer ? std::optional(initial) : c.answer; });
        page.EditEntry(4);
        EXPECT_TRUE(rig.Editor().History().GetUndoLabels().empty()) << c.name;
        EXPECT_FALSE(rig.Editor().IsModified()) << c.name;
        EXPECT_FALSE(page.Changed()) << c.name;
    }
}

// Each case writes palette bytes to a file, loads them through the stubbed file chooser, and
// checks the prompt and whether the frame changed.
TEST_F(PalettePageTest, LoadingTellsWhatTheFileHeldAndAppliesItsColours)
{
    // A RIFF palette of 256 entries, each with alpha 7, more than the 16 a 4-bit frame holds.
    const std::vector<uint8_t> pal256 = [] {
        std::vector<RgbQuad> q(256);
        for (size_t i = 0; i < q.size(); ++i) q[i] = RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), uint8_t(7)};
        return EncodeRiffPalette(q.data(), 256);
    }();
    // JASC text with CRLF line ends and 16 entries whose first value runs 0, 10, and so on up to
    // 150.
    const std::string jasc16 = [] {
        std::string s = "JASC-PAL\r\n0100\r\n16\r\n";
        for (int i = 0; i < 16; ++i) s += std::to_string(i * 10) + " 5 6\r\n";
        return s;
    }();
    // A JASC file of 300 entries is refused outright, unlike the 256-entry RIFF, which is applied
    // with a warning.
    std::string jasc300 = "JASC-PAL\n0100\n300\n";
    for (int i = 0; i < 300; ++i) jasc300 += "1 2 3\n";
    struct Case {
        const char* name;
        std::string bytes;
        QString caption; // empty: no message
        QMessageBox::Icon icon;
        QString text;
        bool applied;
    };
    const QString more = QStringLiteral("The file was opened ok.\nBut there are more colors in it than presently available.");
    const Case cases[] = {
        {"JASC of 16", jasc16, {}, QMessageBox::NoIcon, {}, true},
        {"RIFF of 256 into 16", std::string(pal256.begin(), pal256.end()), QStringLiteral("Too many colors"),
         QMessageBox::Warning, more, true},
        {"JASC of 300", jasc300, QStringLiteral("Too many colors"), QMessageBox::Information,
         QStringLiteral("The file was opened ok.\nBut there appear to be too many colors in it."), false},
        {"a bitmap", std::string("BM\0\0\0\0", 6), QStringLiteral("Problem Loading"), QMessageBox::Information,
         QStringLiteral("There was a problem loading the palette.\nIt could be because...\nYou do not have access to "
                        "the file or\nthe contents are unknown"),
         false},
        {"RIFF counting 65535", std::string("RIFF\x14\0\0\0PAL data\x08\0\0\0\0\x03\xff\xff", 24), QStringLiteral("Problem Loading"),
         QMessageBox::Information, {}, false},
    };
    for (const Case& c : cases) {
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
        CToolBarPalette& page = Page(rig);
        const std::vector<RgbQuad> before = FramePalette(rig.Editor(), 0);
        const QString file = Path("in.pal");
        // Written in binary so that CRLF and NUL bytes reach the file unchanged; the temporary
        // stream closes at the end of the statement, so the file is complete before LoadFile reads
        // it.
        std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << c.bytes;
        // Answers open requests with the file and save requests with an empty path.
        page.SetFileChooser([&](QWidget*, bool save) { return save ? QString() : file; });
        std::vector<PromptRequest> told;
        page.SetPrompt([&](const PromptRequest& r) {
            told.push_back(r);
            return QMessageBox::Ok;
        });
        page.LoadFile();
        // An empty caption in a case means no prompt at all.
        ASSERT_EQ(told.size(), c.caption.isEmpty() ? 0u : 1u) << c.name;
        if (!told.empty()) {
            EXPECT_EQ(told[0].caption, c.caption) << c.name;
            EXPECT_EQ(told[0].icon, c.icon) << c.name;
            // An empty expected text checks only the caption and the icon.
            if (!c.text.isEmpty()) {
                EXPECT_EQ(told[0].text, c.text) << c.name;
            }
        }
        const std::vector<RgbQuad> after = FramePalette(rig.Editor(), 0);
        // A refused file leaves the frame, the page and the history untouched.
        if (!c.applied) {
            EXPECT_EQ(after, before) << c.name << ": nothing changes";
            EXPECT_EQ(PageEntries(page), before) << c.name;
            EXPECT_TRUE(rig.Editor().History().GetUndoLabels().empty()) << c.name;
            continue;
        }
        EXPECT_EQ(rig.Editor().History().GetUndoLabels(), std::vector<std::string>{"Updated Palette."}) << c.name;
        EXPECT_EQ(PageEntries(page), after) << c.name;
        // The expected colours come from parsing the same bytes; only the first 16 reach the
        // frame, and a format without alpha keeps each entry's old alpha.
        const PaletteFile parsed = ParsePaletteFile(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        for (size_t i = 0; i < 16; ++i) {
            RgbQuad want = parsed.entries[i];
            if (!parsed.carriesAlpha) want.reserved = before[i].reserved;
            EXPECT_EQ(Show(after[i]), Show(want)) << c.name << ": entry " << i;
        }
    }
}

// Saving writes the current frame's entries in a form that ReadPaletteFile reads back; a path
// inside a directory that does not exist gives one warning that names the file.
TEST_F(PalettePageTest, SavingWritesTheEntriesOrSaysItCouldNot)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteFourBitIcon("one.ico", 1), 0));
    CToolBarPalette& page = Page(rig);
    std::vector<PromptRequest> told;
    page.SetPrompt([&](const PromptRequest& r) {
        told.push_back(r);
        return QMessageBox::Ok;
    });
    QString target = Path("out.pal");
    page.SetFileChooser([&](QWidget*, bool save) { return save ? target : QString(); });
    page.SaveFile();
    EXPECT_TRUE(told.empty());
    const PaletteFile back = ReadPaletteFile(target.toStdString());
    ASSERT_EQ(back.status, PaletteFileStatus::Read);
    EXPECT_EQ(back.entries, FramePalette(rig.Editor(), 0));
    // 92 bytes is the size written for the 16 entries of a 4-bit frame.
    EXPECT_EQ(QFileInfo(target).size(), 92);

    // The chooser lambda captured target by reference, so changing it here changes the next save
    // path.
    target = Path("missing/out.pal");
    page.SaveFile();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, QStringLiteral("Problem Saving"));
    EXPECT_EQ(told[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("out.pal"))) << told[0].text.toStdString();
}

// Edit the Palette builds the sheet when it is missing, shows it, sets the show-toolbar display
// style and puts the palette page in front.
TEST_F(PalettePageTest, EditThePaletteShowsTheSheetWithThePalettePageInFront)
{
    SheetRig rig;
    const QString path = WriteFourBitIcon("one.ico", 1);
    // Loaded without the browser: no sheet yet.
    ASSERT_TRUE(rig.Editor().SetImage(path, nullptr, 0));
    ASSERT_FALSE(rig.bar.IsBuilt());
    // The command is enabled even before the sheet exists.
    EXPECT_TRUE(rig.child.CommandRuleEnabled(kCmdEditPalette));
    ASSERT_TRUE(rig.child.OnCommand(kCmdEditPalette));
    ASSERT_TRUE(rig.bar.IsBuilt());
    EXPECT_TRUE(rig.bar.IsSheetVisible());
    EXPECT_TRUE(GetDisplayStyle() & kStyleShowToolbar);
    EXPECT_EQ(rig.bar.Sheet()->FrontSlot(), kSlotPalette);
    EXPECT_EQ(Page(rig).Count(), 16);

    // Hidden, with another page in front: shown again, the palette in front.
    rig.bar.Sheet()->ShowSlot(kSlotInfo);
    rig.bar.BarWindow()->hide();
    // A second call shows the hidden bar again and switches from the info slot back to the
    // palette.
    ASSERT_TRUE(rig.child.OnCommand(kCmdEditPalette));
    EXPECT_TRUE(rig.bar.IsSheetVisible());
    EXPECT_EQ(rig.bar.Sheet()->FrontSlot(), kSlotPalette);
}

} // namespace
} // namespace vex
