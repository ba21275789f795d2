// The tools' home: one table from draw-style bit to command, cursor and tool,
// and the canvas handing the left button's press, drag and release to the
// active tool (the move tool: dragging a template, panning).

#include <set>

#include <QMouseEvent>
#include <QScrollBar>

#include "editor/IconView.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolTable.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Walks the tool table and checks each entry against the lookups and the tool it builds. Each bit
// must be a single bit seen once, and its command must be unique, checkable and have a menu text.
// Lookup by command and by bit must return this very entry, and MakeTool must give a tool with the
// same bit and cursors.
TEST(ToolTable, EveryToolBitHasOneCommandOneCursorAndOneTool)
{
    uint32_t bits = 0;
    std::set<int> commands;
    for (const ToolEntry& t : ToolTable()) {
        // Subtracting 1 clears the lowest set bit and sets the ones below it, so the AND is zero
        // only when at most one bit is set: 8 & 7 is 0, but 12 & 11 is 8.
        EXPECT_EQ(t.bit & (t.bit - 1), 0u) << "bit " << t.bit << " is one bit";
        // bits holds the union of the entries seen so far, so any overlap with it means this bit
        // came earlier.
        EXPECT_EQ(bits & t.bit, 0u) << "bit " << t.bit << " appears once";
        bits |= t.bit;
        // insert's second member is false when the id was already in the set.
        EXPECT_TRUE(commands.insert(t.commandId).second) << "command " << t.commandId << " appears once";
        ASSERT_NE(FindCommand(t.commandId), nullptr) << "command " << t.commandId << " has a menu text";
        EXPECT_TRUE(FindCommand(t.commandId)->checkable) << t.commandId;
        // Both lookups are compared by address, so they must return a pointer into the table
        // itself, not an equal copy.
        EXPECT_EQ(ToolByCommand(t.commandId), &t);
        EXPECT_EQ(ToolByBit(t.bit), &t);
        EXPECT_NE(t.cursor, kCursorArrow) << "bit " << t.bit << " has its own cursor";
        const auto tool = MakeTool(t.bit);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->Bit(), t.bit);
        EXPECT_EQ(tool->Cursor(0), t.cursor);
        // An objectHit of zero means the entry has no separate cursor over an object, so only
        // nonzero ones are checked.
        if (t.objectHit) {
            EXPECT_EQ(tool->Cursor(t.objectHit), t.objectCursor);
        }
    }
    // After the loop the union must equal kToolBits, so no bit of the mask is left without an
    // entry.
    EXPECT_EQ(bits, kToolBits);
    // StyleGrid is a style bit, not a tool: no tool is made for it and the grid command finds no
    // table entry.
    EXPECT_EQ(MakeTool(StyleGrid), nullptr);
    EXPECT_EQ(ToolByCommand(kCmdGrid), nullptr);
}

// ToolForCommand takes the current style and the chosen tool bit. A tool other than the active one
// is selected; choosing the active pencil falls back to move and the active move falls back to
// pencil. Other style bits such as StyleGrid play no part in finding the active tool.
TEST(ToolTable, ChoosingTheActiveToolAgainToggles)
{
    EXPECT_EQ(ToolForCommand(ToolMove | StyleGrid, ToolPencil), uint32_t{ToolPencil});
    EXPECT_EQ(ToolForCommand(ToolPencil, ToolPencil), uint32_t{ToolMove});
    EXPECT_EQ(ToolForCommand(ToolMove, ToolMove), uint32_t{ToolPencil});
    EXPECT_EQ(ToolForCommand(ToolEraser | StyleGrid, ToolEraser), uint32_t{ToolMove});
}

class CanvasToolTest : public AppTest {
protected:
    // A 40 x 40 picture with one 10 x 10 template layer at (5, 5), at zoom 2.
    void LoadWithTemplate(CIconView& view)
    {
        const Raster pic = MakePicture(40, 40, 9);
        ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
        Raster card = MakePicture(10, 10, 200);
        card.SetFrameRect(RasterRect{5, 5, 15, 15});
        view.GetImage().GetFrame(0)->AddLayer(card);
        view.ZoomIn(); // 1.5
        view.ZoomIn(); // 2
        view.resize(200, 200);
    }
    static void Send(CIconView& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // A move names no button and carries the held ones in buttons. Press and release name the
        // left button, and a release passes NoButton as the state after it.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        // sendEvent delivers at once to the viewport, so the view's handlers have run when it
        // returns.
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    // The path must not be empty: its first point is dereferenced for the press and its last for
    // the release.
    static void Drag(CIconView& view, std::initializer_list<QPoint> path)
    {
        auto it = path.begin();
        Send(view, QEvent::MouseButtonPress, *it, Qt::LeftButton);
        for (++it; it != path.end(); ++it) Send(view, QEvent::MouseMove, *it, Qt::LeftButton);
        Send(view, QEvent::MouseButtonRelease, *std::prev(path.end()), Qt::NoButton);
    }
};

TEST_F(CanvasToolTest, MoveToolDragsTheTemplateWithOneUndoEntry)
{
    CIconView view;
    LoadWithTemplate(view);
    ASSERT_EQ(view.GetDrawStyle() & kToolBits, uint32_t{ToolMove});
    // At zoom 2 window (20, 20) is pixel (10, 10), inside the layer; the
    // template follows by (1, 0), (4, 3) and (1, 0).
    Drag(view, {{20, 20}, {22, 21}, {30, 26}, {32, 26}});
    // The three steps add up to (6, 3), so the layer goes from (5, 5, 15, 15) to (11, 8, 21, 18).
    EXPECT_EQ(view.GetImage().GetFrame(0)->GetLayerRect(0), (RasterRect{11, 8, 21, 18}));
    EXPECT_EQ(view.GetCurrentTemplate(), 0);
    // Three moves make a single entry, recorded on release.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Move Template"});
    EXPECT_TRUE(view.IsModified());
    EXPECT_FALSE(view.IsDragging());
    view.Undo(1);
    EXPECT_EQ(view.GetImage().GetFrame(0)->GetLayerRect(0), (RasterRect{5, 5, 15, 15}));
    // One undo goes back to the save point, so the modified mark goes as well.
    EXPECT_FALSE(view.IsModified());
}

TEST_F(CanvasToolTest, PressAndReleaseWithoutMovingRecordNothing)
{
    CIconView view;
    LoadWithTemplate(view);
    // At zoom 2, window (21, 21) still falls in pixel (10, 10), the pressed pixel, so the template
    // does not move.
    Drag(view, {{20, 20}, {21, 21}});
    EXPECT_EQ(view.GetImage().GetFrame(0)->GetLayerRect(0), (RasterRect{5, 5, 15, 15}));
    EXPECT_TRUE(view.History().GetUndoLabels().empty());
    EXPECT_FALSE(view.IsModified());
}

TEST_F(CanvasToolTest, MoveToolPansWhereThereIsNoTemplate)
{
    CIconView view;
    const Raster pic = MakePicture(64, 64, 3);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    for (int i = 0; i < 6; ++i) view.ZoomIn(); // zoom 8: 512 x 512 in a 100 x 100 window
    view.resize(100, 100);
    view.show(); // the viewport takes its size when laid out
    QCoreApplication::processEvents();
    // The ranges are recomputed after the show has sized the viewport; the next line needs a
    // nonzero maximum to show that there is room to scroll.
    view.UpdateScrollSizes();
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);
    // Dragging left and up by (40, 30) scrolls right and down by as much;
    // dragging past the press scrolls back to 0.
    Send(view, QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton);
    Send(view, QEvent::MouseMove, {20, 30}, Qt::LeftButton);
    EXPECT_EQ(view.ScrollPosition(), QPoint(40, 30));
    Send(view, QEvent::MouseMove, {90, 95}, Qt::LeftButton);
    // From the press, (90, 95) is a drag of (30, 35) right and down, which asks for (-30, -35).
    // The scroll position stops at 0.
    EXPECT_EQ(view.ScrollPosition(), QPoint(0, 0));
    Send(view, QEvent::MouseButtonRelease, {90, 95}, Qt::NoButton);
    // Panning changes only the view, so nothing is recorded.
    EXPECT_TRUE(view.History().GetUndoLabels().empty());
}

TEST_F(CanvasToolTest, EveryToolShowsItsCursorOverTheCanvas)
{
    CIconView view;
    LoadWithTemplate(view);
    for (uint32_t bit : {ToolPencil, ToolLine, ToolFill, ToolEraser, ToolSelect, ToolHotspot}) {
        view.SelectTool(bit);
        // Window (60, 60) is pixel (30, 30), outside the template at 5 to 15, so each tool shows
        // its plain cursor.
        EXPECT_EQ(view.CursorIdAt(QPoint(60, 60)), ToolByBit(bit)->cursor) << "bit " << bit;
    }
}

TEST_F(CanvasToolTest, ChoosingAnotherToolEndsTheDrag)
{
    CIconView view;
    LoadWithTemplate(view);
    Send(view, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    Send(view, QEvent::MouseMove, {22, 21}, Qt::LeftButton);
    Send(view, QEvent::MouseMove, {30, 26}, Qt::LeftButton);
    ASSERT_TRUE(view.IsDragging());
    // The tool changes while the button is still held down.
    view.SelectTool(ToolPencil);
    EXPECT_FALSE(view.IsDragging());
    // The move made so far stays, with its entry; the late release does nothing.
    Send(view, QEvent::MouseMove, {36, 36}, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, {36, 36}, Qt::NoButton);
    // The two moves before the switch add up to (5, 3): from (5, 5, 15, 15) to (10, 8, 20, 18).
    EXPECT_EQ(view.GetImage().GetFrame(0)->GetLayerRect(0), (RasterRect{10, 8, 20, 18}));
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Move Template"});
}

} // namespace
} // namespace vex
