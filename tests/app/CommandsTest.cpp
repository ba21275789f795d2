// The command table: one entry per id, every id the menus, toolbars and
// accelerators use is there, the texts the resources fixed are exact, and
// the histogram bar's buttons.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resources/Commands.h"

namespace vex {
namespace {

TEST(CommandTableTest, EveryIdOnce)
{
    std::map<int, int> seen;
    // Counts each id, so any duplicate shows as a count above 1.
    for (const CommandInfo& info : CommandTable()) ++seen[info.id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "id " << id;
    // Equal sizes give a second proof that no id was counted twice.
    EXPECT_EQ(seen.size(), CommandTable().size());
}

TEST(CommandTableTest, MenusToolbarsAndKeysUseOnlyKnownIds)
{
    std::set<int> reached;
    std::map<int, int> plainMenuItems;
    for (const MenuInfo& menu : MainMenus()) {
        for (const MenuItem& item : menu.items) {
            // Items with id 0 carry no command and are skipped.
            if (item.id == 0) continue;
            EXPECT_NE(FindCommand(item.id), nullptr) << menu.title << " item " << item.id;
            reached.insert(item.id);
            // An item with a textOverride may repeat a command under other text; only plain items
            // count toward uniqueness.
            if (!item.textOverride) ++plainMenuItems[item.id];
        }
    }
    // Each command appears once in the menus under its own text.
    for (const auto& [id, count] : plainMenuItems) EXPECT_EQ(count, 1) << "id " << id;
    for (const ToolBarInfo& bar : ToolBars()) {
        for (int id : bar.buttons) {
            if (id != 0) {
                EXPECT_NE(FindCommand(id), nullptr) << "bar " << bar.barId << " button " << id;
            }
        }
        // toggleId is checked without skipping 0, so every bar must have a known toggle.
        EXPECT_NE(FindCommand(bar.toggleId), nullptr) << "bar " << bar.barId;
    }
    // Only menu items and accelerator-only ids count as reached, so a command found only on a
    // toolbar fails the last check.
    for (int id : AcceleratorOnlyCommands()) reached.insert(id);
    // Nothing in the table is unreachable from a menu or a key.
    for (const CommandInfo& info : CommandTable()) EXPECT_TRUE(reached.count(info.id)) << "id " << info.id;
}

// Two commands on one key would make Qt run neither.
TEST(CommandTableTest, NoKeyServesTwoCommands)
{
    // Maps each key text to the first id that used it.
    std::map<std::string, int> owner;
    for (const CommandInfo& info : CommandTable()) {
        std::vector<std::string> keys;
        const std::string text = info.text;
        // The key follows the tab: "&Save\tCtrl+S" gives "Ctrl+S".
        if (const size_t tab = text.find('\t'); tab != std::string::npos) keys.push_back(text.substr(tab + 1));
        // extraKeys is split on "; ": "A; B" yields "A", then "B". When find returns npos, substr
        // takes the rest and the loop ends on the empty string.
        for (std::string extra = info.extraKeys; !extra.empty();) {
            const size_t end = extra.find("; ");
            keys.push_back(extra.substr(0, end));
            extra = end == std::string::npos ? std::string() : extra.substr(end + 2);
        }
        for (const std::string& key : keys) {
            // emplace fails if the key is already owned; it->second then names the earlier owner.
            const auto [it, fresh] = owner.emplace(key, info.id);
            EXPECT_TRUE(fresh) << key << " on " << it->second << " and " << info.id;
        }
    }
    // Guards against the parsing finding almost no keys.
    EXPECT_GT(owner.size(), 10u);
}

TEST(CommandTableTest, TextsOfTheResources)
{
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {kCmdTipOfTheDay, "Ti&p of the Day..."},
        {kCmdProperties, "P&roperties"},
        {kCmdSaveAs, "Save &As..."},
        {kCmdDelete, "&Delete"},
        {kCmdSave, "&Save\tCtrl+S"},
        {kCmdViewRotateBar, "&Rotate Toolbar"},
        {kCmdViewTemplatesBar, "Te&mplates Toolbar"},
        {kCmdViewDrawingBar, "&Drawing tools Toolbar"},
        {kCmdViewTransformBar, "&Transformation Toolbar"},
        {kCmdViewInfoBar, "&View Info Bar"},
        {kCmdCheckUpdates, "Check for &Updates Online"},
        {kCmdHistogram, "&Histogram"},
        {kCmdEditCopy, "&Copy\tCtrl+C"},
        {kCmdEditPaste, "&Paste\tCtrl+V"},
        {kCmdEditCut, "Cu&t\tCtrl+X"},
        {kCmdHelpFinder, "&Help Topics\tF1"},
        {kCmdViewToolbar, "&Basic Toolbar"},
        {kCmdUndo, "&Undo\tCtrl+Z"},
        {kCmdRedo, "&Redo\tCtrl+Y"},
        {kCmdRotate180, "Flip Image &180 degrees"},
        {kCmdRotateRight, "Rotate 90 Degrees Ri&ght"},
        {kCmdRotateLeft, "Rotate 90 Degrees &Left"},
        {kCmdRotateAngle, "Select the angle of &rotation..."},
        {kCmdAddRotateFrame, "&Add and rotate frame"},
        {kCmdGrayScale, "&Gray Scale"},
        {kCmdNegative, "&Negative"},
        {kCmdLighten, "&Lighten"},
        {kCmdDarken, "&Darken"},
        {kCmdMoreContrast, "&More Contrast"},
        {kCmdLessContrast, "L&ess Contrast"},
        {kCmdLightContrast, "Set the Light/&Contrast..."},
        {kCmdBlur, "&Blur"},
        {kCmdEmboss, "&Emboss"},
        {kCmdSoften, "&Soften"},
        {kCmdSharpen, "S&harpen"},
        {kCmdEdge, "&Pencil Draw (Edge)"},
        {kCmdGaussian2, "Gaussian &2x2"},
        {kCmdGaussian3, "Gaussian &3x3"},
        {kCmdGaussian5, "Gaussian &5x5"},
        {kCmdGaussian7, "Gaussian &7x7"},
        {kCmdNoise, "Add &Noise"},
        {kCmdMedian, "&Median"},
        {kCmdErode, "E&rode"},
        {kCmdDilate, "&Dilate"},
        {kCmdContour, "&Contour"},
        {kCmdPseudoColors, "Pse&udo Colors"},
        {kCmdJitter, "&Jitter"},
        {kCmdMirror, "&Mirror"},
        {kCmdFlip, "&Flip"},
        {kCmdShear, "S&hear..."},
        {kCmdHueSaturation, "&Hue and Saturation..."},
        {kCmdRgb, "&RGB..."},
        {kCmdThreshold, "&Threshold"},
        {kCmdGamma, "G&amma..."},
        {kCmdResize, "Re&size..."},
        {kCmdAddBorder, "Add &Border..."},
        {kCmdResizeCanvas, "Resize &Canvas..."},
        {kCmdFrameRate, "Set &Frame Rate..."},
        {kCmdSaveAsNewFrame, "Save As Ne&w Frame"},
        {kCmdRemoveFrame, "Remo&ve Frame\tCtrl+R"},
        {kCmdImageProperties, "Image &Properties..."},
        {kCmdSelectAll, "Select &All\tCtrl+A"},
        {kCmdClearSelection, "Clear &Selection\tDel"},
        {kCmdCrop, "Cr&op\tShift+R"},
        {kCmdSelectSource, "Select Sour&ce..."},
        {kCmdAcquire, "Ac&quire"},
    };
    // ASSERT_NE stops the test on an unknown id, since EXPECT_STREQ would otherwise read through a
    // null info.
    for (const Case& c : cases) {
        const CommandInfo* info = FindCommand(c.id);
        ASSERT_NE(info, nullptr) << "id " << c.id;
        EXPECT_STREQ(info->text, c.text) << "id " << c.id;
    }
}

// A prompt holds the status text, a newline, then the tool-tip: "Insert text\nText" gives "Insert
// text" and "Text".
TEST(CommandTableTest, PromptsOfTheTools)
{
    struct Case {
        int id;
        const char* prompt;
    };
    const Case cases[] = {
        {kCmdToolMove, "Move the picture around\nMove picture"},
        {kCmdToolPencil, "Draw with the pencil on the current image\nPencil"},
        {kCmdGrid, "Show the Grid\nShow the Grid"},
        {kCmdToolLine, "Draw a straight line\nLine"},
        {kCmdToolText, "Insert text\nText"},
        {kCmdToolFill, "Fill an area with the current colour\nFill area with colour"},
        {kCmdToolEllipse, "Draw a circle or an ellipse\nCircle"},
        {kCmdToolRectangle, "Draw a rectangle\nRectangle"},
        {kCmdToolRoundRect, "Draw a rounded rectangle\nRounded rectangle"},
        {kCmdToolSelect, "Select a rectangle\nRectangle Selection"},
        {kCmdToolEraser, "Erase with the pointer; choose the size of the eraser on the toolbar\nEraser"},
        {kCmdToolHotspot, "Set the hotspot of the cursor\nSet the Hotspot"},
        {kCmdToolTransparent, "Click the colour of the image that is to be transparent\nSet Transparent Color"},
        {kCmdRotateLeft, "Rotate the current image 90 degrees left\nRotate 90 degrees Left"},
        {kCmdPictureTemplate, "Add a picture template\nPicture Template"},
        {kCmdTemplateArrow, "Show or hide the arrow of the selected template\nShow/Hide the arrow"},
        {kCmdArrowProperties, "Set the basic properties of the arrow\nArrow properties"},
    };
    for (const Case& c : cases) {
        const CommandInfo* info = FindCommand(c.id);
        ASSERT_NE(info, nullptr) << "id " << c.id;
        EXPECT_STREQ(info->prompt, c.prompt) << "id " << c.id;
    }
}

// Every menu item can be reached from the keyboard: each has a mnemonic, and
// no two items of one menu (nor two menus of the bar) share one.
TEST(CommandTableTest, MnemonicsAreUniqueInEachMenu)
{
    // Returns the lowercased character after the first single '&' before any tab; "&&" is a
    // literal ampersand and is skipped by the extra ++i. "Cu&t\tCtrl+X" gives 't', "A&&B" gives
    // '\0', and a trailing '&' finds nothing because of the i + 1 bound.
    auto mnemonic = [](const std::string& text) {
        for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] != '&') return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
            ++i;
        }
        return '\0';
    };
    // Mnemonics of the menu titles on the bar, which must differ from one another.
    std::set<char> bar;
    for (const MenuInfo& menu : MainMenus()) {
        const char own = mnemonic(menu.title);
        EXPECT_NE(own, '\0') << menu.title;
        EXPECT_TRUE(bar.insert(own).second) << menu.title << " shares its mnemonic";
        std::map<char, std::string> taken;
        for (const MenuItem& item : menu.items) {
            if (item.id == 0) continue;
            // FindCommand is dereferenced directly, so this relies on every item id being known,
            // as MenusToolbarsAndKeysUseOnlyKnownIds checks.
            const std::string text = item.textOverride ? item.textOverride : FindCommand(item.id)->text;
            const char m = mnemonic(text);
            EXPECT_NE(m, '\0') << menu.title << ": " << text;
            // Items with no mnemonic are skipped after failing, so they do not also clash with
            // each other on '\0'.
            if (m == '\0') continue;
            const auto [it, fresh] = taken.emplace(m, text);
            EXPECT_TRUE(fresh) << menu.title << ": " << text << " and " << it->second;
        }
    }
}

// Visible texts carry no stray full stop or space; a dialog's item ends in "...".
TEST(CommandTableTest, VisibleTextsHaveNoStrayStops)
{
    // Empty text is never stray; a leading or trailing space is. A final '.' is stray unless it
    // ends "...": "Save &As..." passes, "Delete." fails.
    auto stray = [](std::string_view t) {
        if (t.empty()) return false;
        if (t.front() == ' ' || t.back() == ' ') return true;
        return t.back() == '.' && !t.ends_with("...");
    };
    for (const CommandInfo& info : CommandTable()) {
        const std::string_view text = info.text;
        // Only the menu text before the tab is checked; with no tab, find gives npos and substr
        // keeps the whole text.
        const std::string_view item = text.substr(0, text.find('\t'));
        EXPECT_FALSE(stray(item)) << "item \"" << item << '"';
        const std::string_view prompt = info.prompt;
        // The status text before the newline and the tool-tip after it are checked on their own.
        const size_t newline = prompt.find('\n');
        EXPECT_FALSE(stray(prompt.substr(0, newline))) << "prompt \"" << prompt << '"';
        if (newline != std::string_view::npos)
            EXPECT_FALSE(stray(prompt.substr(newline + 1))) << "tool-tip \"" << prompt << '"';
    }
}

// Each Want gives a bar's ids, its toggle, its buttons in order, 0 entries included, and its
// drop-downs, which here are always among its buttons.
TEST(CommandTableTest, FiveToolbarsWithTheirButtons)
{
    struct Want {
        int barId;
        int resourceId;
        int toggleId;
        std::vector<int> buttons;
        std::vector<int> dropDowns;
    };
    const Want want[] = {
        {32821, 128, 59392,
         {57600, 32841, 32786, 32785, 32840, 0, 32773, 32832, 32856, 32790, 32791, 32771, 32787, 32772, 0, 32779, 32775,
          32777, 32776, 32778, 0, 32774, 57664},
         {32790, 32791}},
        {32822, 142, 32828, {32781, 32782, 32783, 32784}, {}},
        {32823, 144, 32831, {32788, 32789, 32792, 32793}, {}},
        {32824, 147, 32830,
         {32815, 32812, 32813, 32817, 32818, 32819, 32820, 32826, 32827, 32836, 32838, 32842, 0, 32854, 32885},
         {}},
        {32825, 151, 32829, {32816, 32851, 32855}, {32816, 32851, 32855}},
    };
    // ASSERT_EQ keeps the index loop below within ToolBars().
    ASSERT_EQ(ToolBars().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const ToolBarInfo& have = ToolBars()[i];
        EXPECT_EQ(have.barId, want[i].barId);
        EXPECT_EQ(have.resourceId, want[i].resourceId);
        EXPECT_EQ(have.toggleId, want[i].toggleId);
        // Both sides are copied into vectors, so EXPECT_EQ compares them element by element, in
        // order.
        EXPECT_EQ(std::vector<int>(have.buttons.begin(), have.buttons.end()), want[i].buttons) << "bar " << have.barId;
        EXPECT_EQ(std::vector<int>(have.dropDowns.begin(), have.dropDowns.end()), want[i].dropDowns)
            << "bar " << have.barId;
    }
}

TEST(CommandTableTest, HistogramBarButtons)
{
    // The buttons must be exactly these ids, in this order.
    const std::vector<int> have(HistogramBarButtons().begin(), HistogramBarButtons().end());
    EXPECT_EQ(have, (std::vector<int>{1103, 1104, 1106, 1107, 1108}));
    // Buttons of a bar, not menu commands: no id clashes with one.
    for (int id : have) EXPECT_EQ(FindCommand(id), nullptr) << "id " << id;
}

TEST(CommandTableTest, TipOfTheDayLeadsTheHelpMenu)
{
    // Help must be the last menu and File the first; Tip of the Day must lead the Help menu.
    const MenuInfo& help = MainMenus().back();
    EXPECT_STREQ(help.title, "&Help");
    ASSERT_FALSE(help.items.empty());
    EXPECT_EQ(help.items.front().id, kCmdTipOfTheDay);
    EXPECT_STREQ(MainMenus().front().title, "&File");
}

} // namespace
} // namespace vex
