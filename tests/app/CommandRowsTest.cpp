// Command rows: how a row's rule, check and handler give its state and run
// it; every id of the menus, toolbars, keys and the histogram bar has
// exactly one row in one window's table; rows waiting for their feature
// say which and stay disabled; the tool rows follow the tool table.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QClipboard>
#include <QDockWidget>
#include <QImage>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "platform/CommandTable.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

// Probe is the target the small row table acts on: allow feeds the rule, mark feeds the check, and
// ran records, in order, each id a handler was run with.
struct Probe {
    bool allow = true;
    bool mark = false;
    std::vector<int> ran;
};

// Free functions of the shapes a row takes: a rule and a check that return a flag for the target
// and id, and a handler that acts on them.
bool Allowed(Probe& p, int) { return p.allow; }
bool Marked(Probe& p, int) { return p.mark; }
void Record(Probe& p, int id) { p.ran.push_back(id); }

// Ids 1 to 3 each get one row in ProbeRows; kUnknown gets none, so it drives the unrouted path.
enum : int { kAlways = 1, kRuled = 2, kPending = 3, kUnknown = 4 };

const CommandRows<Probe>& ProbeRows()
{
    // Built once by a lambda into a static, so every case reads the same table: kAlways has no
    // rule and no check, kRuled has both, and kPending has both but no handler, only its pending
    // note.
    static const CommandRows<Probe> rows = [] {
        CommandRows<Probe> r;
        r.Add({kAlways, nullptr, nullptr, &Record});
        r.Add({kRuled, &Allowed, &Marked, &Record});
        r.Add({kPending, &Allowed, &Marked, nullptr, "later work"});
        return r;
    }();
    return rows;
}

TEST(CommandRowsTest, RuleCheckAndHandlerGiveTheState)
{
    // Each case gives the inputs (target present, allow, mark) and the wants: whether Update
    // routes the id, the resulting enabled and checked, RuleEnabled's answer, and whether Run
    // calls the handler. For example, "rule refuses, still checked" has allow false and mark true,
    // so enabled is false, checked is true, the rule is false and nothing runs.
    struct Case {
        const char* what;
        int id;
        bool hasTarget;
        bool allow;
        bool mark;
        bool routed;
        bool enabled;
        bool checked;
        bool rule;
        bool runs;
    };
    const Case cases[] = {
        {"no rule: always enabled", kAlways, true, false, false, true, true, false, true, true},
        {"rule allows", kRuled, true, true, true, true, true, true, true, true},
        {"rule refuses, still checked", kRuled, true, false, true, true, false, true, false, false},
        {"no handler: disabled though the rule allows", kPending, true, true, true, true, false, true, true, false},
        {"no target: disabled and unchecked", kRuled, false, true, true, true, false, false, false, false},
        {"no row", kUnknown, true, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh Probe per case, in field order allow, mark, ran, so ran holds only this case's
        // run.
        Probe probe{c.allow, c.mark, {}};
        Probe* target = c.hasTarget ? &probe : nullptr;
        // Both flags start true, so a false after Update shows that Update cleared it; for
        // unrouted ids the flags are not compared.
        CommandState state{true, true};
        EXPECT_EQ(ProbeRows().Update(target, c.id, state), c.routed) << c.what;
        if (c.routed) {
            EXPECT_EQ(state.enabled, c.enabled) << c.what << ": have enabled " << state.enabled;
            EXPECT_EQ(state.checked, c.checked) << c.what << ": have checked " << state.checked;
        }
        // The cases want RuleEnabled true for kAlways, which has no rule, and false with no target
        // or no row.
        EXPECT_EQ(ProbeRows().RuleEnabled(target, c.id), c.rule) << c.what;
        // A row takes its id even when it does nothing with it.
        EXPECT_EQ(ProbeRows().Run(target, c.id), c.routed) << c.what;
        // Only a routed row with a handler, a target and a rule that allows may call the handler,
        // and then exactly once with its own id.
        EXPECT_EQ(probe.ran.size(), c.runs ? 1u : 0u) << c.what << ": have " << probe.ran.size() << " runs";
        if (c.runs && !probe.ran.empty()) {
            EXPECT_EQ(probe.ran.front(), c.id) << c.what;
        }
    }
}

// Every id a user can reach: menu items, toolbar buttons, drop-downs and
// toggles, accelerators and the histogram bar's buttons.
std::set<int> ReachableIds()
{
    std::set<int> ids;
    for (const MenuInfo& menu : MainMenus()) {
        for (const MenuItem& item : menu.items) {
            // Items with id 0 carry no command and are skipped.
            if (item.id != 0) ids.insert(item.id);
        }
    }
    for (const ToolBarInfo& bar : ToolBars()) {
        for (int id : bar.buttons) {
            if (id != 0) ids.insert(id);
        }
        // Drop-downs and toggles are added whether or not they are also buttons; the set keeps one
        // copy of each id.
        ids.insert(bar.dropDowns.begin(), bar.dropDowns.end());
        ids.insert(bar.toggleId);
    }
    for (const CommandInfo& info : CommandTable()) {
        // An id is key-reachable when its text holds a tab, with the key after it, or when
        // extraKeys is non-empty; extraKeys is dereferenced, so it must never be null.
        if (std::string(info.text).find('\t') != std::string::npos || *info.extraKeys) ids.insert(info.id);
    }
    ids.insert(AcceleratorOnlyCommands().begin(), AcceleratorOnlyCommands().end());
    ids.insert(HistogramBarButtons().begin(), HistogramBarButtons().end());
    return ids;
}

// Counting rows per id makes a duplicate row show as a count above 1.
template <class Target>
std::map<int, int> RowCounts(const CommandRows<Target>& rows)
{
    std::map<int, int> counts;
    for (const CommandRow<Target>& row : rows.Rows()) ++counts[row.id];
    return counts;
}

TEST(CommandRowsTest, EveryReachableIdHasOneRowInOneWindow)
{
    const std::set<int> reachable = ReachableIds();
    const std::map<int, int> child = RowCounts(CChildFrame::Commands());
    const std::map<int, int> main = RowCounts(CMainFrame::Commands());
    // The main frame's row for these runs only while no child window is open.
    const std::set<int> fallback = {kCmdRefresh};

    // Within each window an id may have only one row, and every row must be reachable by some
    // menu, bar or key.
    for (const auto& [id, count] : child) {
        EXPECT_EQ(count, 1) << "child frame: id " << id << " has " << count << " rows";
        EXPECT_TRUE(reachable.count(id)) << "child frame: id " << id << " is in no menu, toolbar, key or bar";
    }
    for (const auto& [id, count] : main) {
        EXPECT_EQ(count, 1) << "main frame: id " << id << " has " << count << " rows";
        EXPECT_TRUE(reachable.count(id)) << "main frame: id " << id << " is in no menu, toolbar, key or bar";
    }
    // Ids with rows in both windows are collected; the only one allowed is kCmdRefresh.
    std::set<int> inBoth;
    for (int id : reachable) {
        const bool inChild = child.count(id) != 0, inMain = main.count(id) != 0;
        if (inChild && inMain) inBoth.insert(id);
        EXPECT_TRUE(inChild || inMain) << "id " << id << " has no row";
    }
    EXPECT_EQ(inBoth, fallback);
    // Guards against ReachableIds collecting almost nothing, which would let the checks above pass
    // trivially.
    EXPECT_GT(reachable.size(), 100u);
}

template <class Target>
void ExpectPendingRowsNamed(const CommandRows<Target>& rows, const char* window)
{
    // A row with a handler must carry no pending note; a row without one must carry a non-empty
    // note. ASSERT_NE leaves only this helper on a null note.
    for (const CommandRow<Target>& row : rows.Rows()) {
        if (row.run) {
            EXPECT_EQ(row.pending, nullptr) << window << ": id " << row.id << " runs yet is marked pending";
        } else {
            ASSERT_NE(row.pending, nullptr) << window << ": id " << row.id << " has no handler and no note";
            EXPECT_NE(*row.pending, '\0') << window << ": id " << row.id;
        }
    }
}

using CommandRowsFrameTest = test::AppTest;

TEST_F(CommandRowsFrameTest, RowsWithoutAHandlerNameTheirFeatureAndStayDisabled)
{
    ExpectPendingRowsNamed(CChildFrame::Commands(), "child frame");
    ExpectPendingRowsNamed(CMainFrame::Commands(), "main frame");

    // An animated two-frame picture and a bitmap on the clipboard make many
    // of the waiting rules true.
    CChildFrame child;
    ASSERT_TRUE(child.OpenImage(WriteGif("two.gif", {5, 5}), 0));
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(bitmap);
    std::set<int> ruleTrue;
    for (const ChildCommandRow& row : CChildFrame::Commands().Rows()) {
        // Rules are data whether or not the row has its handler yet.
        if (child.CommandRuleEnabled(row.id)) ruleTrue.insert(row.id);
        if (row.run) continue;
        CommandState state{true, true};
        // Every handlerless child row must still be routed and must come out disabled, even when
        // its rule is true.
        ASSERT_TRUE(child.OnUpdateCommand(row.id, state)) << row.id;
        EXPECT_FALSE(state.enabled) << "child frame: id " << row.id << " (" << row.pending << ") is enabled";
    }
    // The clipboard is cleared after the loop; ruleTrue has already captured the rules evaluated
    // with the bitmap present.
    QGuiApplication::clipboard()->clear();
    // These ids must have had a true rule under that setup.
    for (int id : std::initializer_list<int>{kCmdEditCopy, kCmdEditPaste, kCmdFrameRate, kCmdRemoveFrame,
                                             kCmdFilePrint, kCmdEditPalette, kCmdRotate180,
                                             kCmdSelectAll, kCmdHistogramEqualize})
        EXPECT_TRUE(ruleTrue.count(id)) << "have the rule of id " << id << " false, want true";

    CMainFrame frame;
    for (const CommandRow<CMainFrame>& row : CMainFrame::Commands().Rows()) {
        if (row.run) continue;
        CommandState state{true, true};
        ASSERT_TRUE(frame.OnUpdateCommand(row.id, state)) << row.id;
        EXPECT_FALSE(state.enabled) << "main frame: id " << row.id << " (" << row.pending << ") is enabled";
        // Through the router, executing a handlerless main-frame row reports false, whereas Run on
        // the bare probe table reported true for kPending.
        EXPECT_FALSE(frame.Router().Execute(row.id)) << row.id;
    }
}

TEST_F(CommandRowsFrameTest, EveryToolOfTheToolTableHasItsRow)
{
    // The frame with no image must route every tool command but keep it disabled.
    CChildFrame empty;
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    CIconView* e = frame.GetEditor();
    for (const ToolEntry& tool : ToolTable()) {
        CommandState state;
        ASSERT_TRUE(empty.OnUpdateCommand(tool.commandId, state)) << tool.commandId;
        EXPECT_FALSE(state.enabled) << "empty editor: tool command " << tool.commandId;
        // From another tool, the command chooses its own.
        e->SelectTool(tool.bit == ToolMove ? uint32_t{ToolPencil} : uint32_t{ToolMove});
        EXPECT_TRUE(frame.OnCommand(tool.commandId));
        // Masking with kToolBits keeps only the tool part of the draw style, which must equal the
        // entry's bit.
        EXPECT_EQ(e->GetDrawStyle() & kToolBits, tool.bit) << "tool command " << tool.commandId;
        // The same state is reused; after the switch the command must be enabled and checked.
        ASSERT_TRUE(frame.OnUpdateCommand(tool.commandId, state));
        EXPECT_TRUE(state.enabled) << "tool command " << tool.commandId;
        EXPECT_TRUE(state.checked) << "tool command " << tool.commandId;
    }
}

TEST_F(CommandRowsFrameTest, RefreshOpensAWindowOnlyWhenNoneIsOpen)
{
    CMainFrame frame;
    ASSERT_EQ(frame.ActiveChild(), nullptr);
    // With no child open, the main frame's refresh row is enabled, and running it opens exactly
    // one child.
    EXPECT_TRUE(frame.Router().Query(kCmdRefresh).enabled);
    EXPECT_TRUE(frame.Router().Execute(kCmdRefresh));
    ASSERT_EQ(frame.Children().size(), 1);
    // Now the child window refreshes its folder instead.
    EXPECT_TRUE(frame.Router().Execute(kCmdRefresh));
    EXPECT_EQ(frame.Children().size(), 1);
    // A new window is the main frame's alone, with or without a child.
    EXPECT_TRUE(frame.Router().Execute(kCmdFileNew));
    EXPECT_EQ(frame.Children().size(), 2);
}

TEST_F(CommandRowsFrameTest, InfoBarBelongsToTheChildWindow)
{
    CMainFrame frame;
    QDockWidget* info = frame.Dock(kBarInfo);
    ASSERT_NE(info, nullptr);
    // The info bar toggle is a child-window row, so with no child the router reports it disabled
    // and refuses to run it.
    EXPECT_FALSE(frame.Router().Query(kCmdViewInfoBar).enabled);
    EXPECT_FALSE(frame.Router().Execute(kCmdViewInfoBar));
    // Once a child exists, the toggle is routed to it, and running it leaves the dock shown.
    frame.NewWindow();
    EXPECT_TRUE(frame.Router().Query(kCmdViewInfoBar).enabled);
    EXPECT_TRUE(frame.Router().Execute(kCmdViewInfoBar));
    EXPECT_FALSE(info->isHidden());
}

} // namespace
} // namespace vex
