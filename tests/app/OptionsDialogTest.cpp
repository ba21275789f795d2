// The options dialog offscreen: every page loads the stored values, OK
// writes them under their names and reaches the editor and the browser,
// Cancel writes nothing the pages keep for OK, the arrows wrap and typed
// values are brought into range; the association page ticks shared types
// together and reports a failure.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/NumberField.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "shell/options/PropertiesAsc.h"
#include "shell/options/OptionsDialog.h"

namespace vex {
namespace {

// Drives the options dialog offscreen through a settings fixture that keeps the stored values and
// the association places in temporary storage. Each test builds a COptionsDialog with hooks that
// count file list reloads and record undo depths. It then reaches a page through the dialog's
// accessors or ShowPage, types, steps or clicks, accepts or rejects, and reads the store back
// through Dword and Text. The Display and Association pages exist only once their tab is shown, so
// tests show them before touching them. ReadAll returns the whole settings file for
// before-and-after comparison, or an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary directory for the association places and hooks that only record
// their calls, so assertions can count exactly what OK sent to the editor and the browser.
class OptionsDialogTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first; the places below are built only after it.
        test::SettingsFixture::SetUp();
        // Every place below is a path inside this directory, so an invalid directory stops the
        // test here.
        ASSERT_TRUE(xdg_.isValid());
        // Config home and data home sit in the temporary tree; later tests look for mimeapps.list
        // under the first and applications under the second, while the third entry is a fixed
        // program path.
        places_ = {xdg_.filePath("config"), xdg_.filePath("data"), QStringLiteral("/usr/bin/vexmira")};
        // Counts calls, so tests can tell whether OK asked the browser to reload its file list; it
        // is shared by every dialog in one test.
        hooks_.reloadFileList = [this] { ++reloads_; };
        // Records each undo depth handed to the editor, in order; an empty vector means none was
        // sent.
        hooks_.setUndoDepth = [this](uint32_t depth) { undoDepths_.push_back(depth); };
    }
    // Reads a stored number; the starting value is what comes back if GetSettingInt leaves its
    // output unchanged, as for a missing name.
    uint32_t Dword(const char* section, const char* name) const
    {
        uint32_t value = 0xDEADBEEF;
        GetSettingInt(section, name, value);
        return value;
    }
    // Reads a stored string; "(none)" comes back if GetSettingString leaves its output unchanged.
    std::string Text(const char* section, const char* name) const
    {
        std::string value = "(none)";
        GetSettingString(section, name, value);
        return value;
    }

    QTemporaryDir xdg_;
    AssociationPlaces places_;
    OptionsHooks hooks_;
    int reloads_ = 0;
    std::vector<uint32_t> undoDepths_;
};

// Only the Misc page is built with the dialog; choosing the Association tab builds that page but
// not Display, so each page is made when its tab is first shown.
TEST_F(OptionsDialogTest, SheetHasThreePagesMadeWhenFirstShown)
{
    COptionsDialog dialog(nullptr, hooks_, places_);
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    ASSERT_EQ(dialog.Sheet()->count(), 3);
    EXPECT_EQ(dialog.Sheet()->tabText(0), "Misc");
    EXPECT_EQ(dialog.Sheet()->tabText(1), "Display");
    EXPECT_EQ(dialog.Sheet()->tabText(2), "Association");
    EXPECT_NE(dialog.MiscPage(), nullptr);
    EXPECT_EQ(dialog.DisplayPage(), nullptr);
    EXPECT_EQ(dialog.AssociationPage(), nullptr);
    // Selecting the tab alone is enough to build the page, without ShowPage.
    dialog.Sheet()->setCurrentIndex(COptionsDialog::kPageAssociation);
    EXPECT_NE(dialog.AssociationPage(), nullptr);
    EXPECT_EQ(dialog.DisplayPage(), nullptr);
}

// Stored values of 42 and 250 appear as field text, and an autotrans of 0 leaves the box unticked.
TEST_F(OptionsDialogTest, MiscPageLoadsStoredValuesAndOkWritesThem)
{
    ASSERT_TRUE(SetSettingInt(kSectionMisc, "maxundo", 42));
    ASSERT_TRUE(SetSettingInt(kSectionMisc, "defaultframe", 250));
    ASSERT_TRUE(SetSettingInt(kSectionMisc, "autotrans", 0));
    COptionsDialog dialog(nullptr, hooks_, places_);
    CPropertiesMisc* misc = dialog.MiscPage();
    EXPECT_EQ(misc->UndoField()->Text(), "42");
    EXPECT_EQ(misc->FrameRateField()->Text(), "250");
    EXPECT_FALSE(misc->AutoTransparentBox()->isChecked());

    misc->UndoField()->Type("57");
    misc->FrameRateField()->Type("300");
    // Accepting stores both fields and passes the new undo depth to the hook exactly once.
    dialog.accept();
    EXPECT_EQ(Dword(kSectionMisc, "maxundo"), 57u);
    EXPECT_EQ(Dword(kSectionMisc, "defaultframe"), 300u);
    EXPECT_EQ(undoDepths_, std::vector<uint32_t>{57});
    // The reload hook is only reached through the Display page, which was never built here.
    EXPECT_EQ(reloads_, 0) << "the Display page was never opened";
}

// Each case uses a fresh dialog: 2000 is kept, 1 is raised to 10 and 999999 is lowered to 100000,
// so the stored range is 10 to 100000, and GetRecoveryLimitMb returns the same number as the
// store.
TEST_F(OptionsDialogTest, RecoveryRoomIsStoredOnOkWithinItsRange)
{
    struct Case {
        const char* typed;
        uint32_t wantStored;
    };
    {
        // Scoped so this dialog is gone before the loop; nothing has been stored yet, so the field
        // shows 500.
        COptionsDialog dialog(nullptr, hooks_, places_);
        EXPECT_EQ(dialog.MiscPage()->RecoveryLimitField()->Text(), "500") << "the default";
    }
    for (const Case& c : {Case{"2000", 2000}, Case{"1", 10}, Case{"999999", 100000}}) {
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.MiscPage()->RecoveryLimitField()->Type(c.typed);
        dialog.accept();
        EXPECT_EQ(Dword(kSectionMisc, "recoverylimit"), c.wantStored) << "typed " << c.typed;
        EXPECT_EQ(GetRecoveryLimitMb(), c.wantStored);
    }
}

// Stepping past an end wraps to the other end: undo depth runs from 3 to 100 and the frame rate
// from 20 to 999.
TEST_F(OptionsDialogTest, ArrowsWrapAtTheEnds)
{
    struct Case {
        uint32_t stored;
        int delta;
        const char* wantShown;
    };
    // Undo depth: only the field changes until OK.
    for (const Case& c : {Case{100, 1, "3"}, Case{3, -1, "100"}, Case{50, 1, "51"}, Case{50, -1, "49"}}) {
        ASSERT_TRUE(SetSettingInt(kSectionMisc, "maxundo", c.stored));
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.MiscPage()->UndoField()->Step(c.delta);
        EXPECT_EQ(dialog.MiscPage()->UndoField()->Text(), c.wantShown) << "undo from " << c.stored << " by " << c.delta;
        // Step changed only the field; the store still holds the starting value.
        EXPECT_EQ(Dword(kSectionMisc, "maxundo"), c.stored) << "stored only on OK";
    }
    // Frame rate: stored at once, also when the dialog is then cancelled.
    for (const Case& c : {Case{999, 1, "20"}, Case{20, -1, "999"}, Case{100, 1, "101"}, Case{100, -1, "99"}}) {
        ASSERT_TRUE(SetSettingInt(kSectionMisc, "defaultframe", c.stored));
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.MiscPage()->FrameRateField()->Step(c.delta);
        // Rejecting before the checks shows that Cancel does not undo the stored step; the store
        // is compared as text with the shown text.
        dialog.reject();
        EXPECT_EQ(dialog.MiscPage()->FrameRateField()->Text(), c.wantShown) << "rate from " << c.stored;
        EXPECT_EQ(QString::number(Dword(kSectionMisc, "defaultframe")), c.wantShown) << "rate from " << c.stored;
    }
}

// Out-of-range text is clamped on OK: undo 500 becomes 100 and 0 or 1 becomes 3, rate 5000 becomes
// 999 and 0 or 5 becomes 20, and each field then shows the clamped number.
TEST_F(OptionsDialogTest, TypedValuesAreBroughtIntoRange)
{
    struct Case {
        const char* undoTyped;
        uint32_t wantUndo;
        const char* rateTyped;
        uint32_t wantRate;
    };
    for (const Case& c : {Case{"500", 100, "5000", 999}, Case{"1", 3, "5", 20}, Case{"0", 3, "0", 20},
                          Case{"77", 77, "640", 640}}) {
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.MiscPage()->UndoField()->Type(c.undoTyped);
        dialog.MiscPage()->FrameRateField()->Type(c.rateTyped);
        dialog.accept();
        EXPECT_EQ(Dword(kSectionMisc, "maxundo"), c.wantUndo) << "have typed " << c.undoTyped;
        EXPECT_EQ(Dword(kSectionMisc, "defaultframe"), c.wantRate) << "have typed " << c.rateTyped;
        EXPECT_EQ(dialog.MiscPage()->UndoField()->Text(), QString::number(c.wantUndo));
        EXPECT_EQ(dialog.MiscPage()->FrameRateField()->Text(), QString::number(c.wantRate));
    }
}

// The box writes autotrans on each click, without OK: the first click turns the default on to off
// and stores 0, the second stores 1.
TEST_F(OptionsDialogTest, TransparencyBoxStoresOnEveryClick)
{
    COptionsDialog dialog(nullptr, hooks_, places_);
    QCheckBox* box = dialog.MiscPage()->AutoTransparentBox();
    EXPECT_TRUE(box->isChecked()) << "a missing value reads as on";
    box->click();
    EXPECT_EQ(Dword(kSectionMisc, "autotrans"), 0u);
    box->click();
    EXPECT_EQ(Dword(kSectionMisc, "autotrans"), 1u);
}

TEST_F(OptionsDialogTest, DisplayPageLoadsStyleAndSearchEntries)
{
    // 0x15 is binary 10101, so boxes 0, 2 and 4 load ticked and boxes 1 and 3 do not, as want
    // lists below.
    ASSERT_TRUE(SetDisplayStyle(0x15));
    COptionsDialog dialog(nullptr, hooks_, places_);
    // ShowPage builds the Display page, which the dialog does not make up front.
    dialog.ShowPage(COptionsDialog::kPageDisplay);
    CPropertiesDisplay* display = dialog.DisplayPage();
    ASSERT_NE(display, nullptr);
    const char* texts[] = {"Save Path on exit", "Save View on exit.", "Save Zoom sizes", "Show the toolbar by default.",
                           "Save position."};
    const bool want[] = {true, false, true, false, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(display->StyleBoxes()[i]->text(), texts[i]);
        EXPECT_EQ(display->StyleBoxes()[i]->isChecked(), want[i]) << texts[i];
    }
    // An empty store gets the default list; the pattern in use was "*.*"
    // (a missing value), which stays chosen.
    ASSERT_EQ(display->SearchList()->count(), 7);
    EXPECT_EQ(display->SearchList()->itemText(6), "Animated Cursor. (*.ani)");
    // Entry 0 reads back as *.* from a store that began empty, so loading the page wrote the
    // default list.
    EXPECT_EQ(Text(kSectionDisplay, "Search.p.0"), "*.*");
    EXPECT_EQ(display->SearchList()->currentIndex(), 0);
    EXPECT_EQ(display->ChosenPattern(), "*.*");
}

// Four entries where two share *.ico; with *.ico as the current pattern, the later one, index 2,
// is selected.
TEST_F(OptionsDialogTest, SearchEntrySelectionAndReload)
{
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.d.0", "All"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.p.0", "*.*"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.d.1", "Icons"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.p.1", "*.ico"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.d.2", "Icons again"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.p.2", "*.ico"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.d.3", "Cursors"));
    ASSERT_TRUE(SetSettingString(kSectionDisplay, "Search.p.3", "*.cur"));
    ASSERT_TRUE(SetSearchPattern("*.ico"));
    {
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.ShowPage(COptionsDialog::kPageDisplay);
        EXPECT_EQ(dialog.DisplayPage()->SearchList()->count(), 4);
        EXPECT_EQ(dialog.DisplayPage()->SearchList()->currentIndex(), 2) << "the last entry with the pattern";
        // The entry that is already the default does not reload the list.
        dialog.DisplayPage()->ChooseSearchEntry(1);
        // Entry 1 has *.ico, the pattern already in use, so OK leaves the reload count at 0.
        dialog.accept();
        EXPECT_EQ(reloads_, 0);
    }
    {
        COptionsDialog dialog(nullptr, hooks_, places_);
        dialog.ShowPage(COptionsDialog::kPageDisplay);
        // Entry 3 holds *.cur, which differs from the pattern in use, so OK stores it as
        // DefaultSearch and reloads once.
        dialog.DisplayPage()->ChooseSearchEntry(3);
        dialog.accept();
        EXPECT_EQ(Text(kSectionDisplay, "DefaultSearch"), "*.cur");
        EXPECT_EQ(reloads_, 1);
        // 31 is binary 11111, one bit per box, so all five boxes were ticked as loaded and OK
        // wrote them back unchanged.
        EXPECT_EQ(Dword(kSectionDisplay, "Style"), 31u) << "the boxes as loaded";
    }
    // A pattern no entry has selects entry 0 and stays chosen until the user picks.
    ASSERT_TRUE(SetSearchPattern("*.xyz"));
    COptionsDialog dialog(nullptr, hooks_, places_);
    dialog.ShowPage(COptionsDialog::kPageDisplay);
    EXPECT_EQ(dialog.DisplayPage()->SearchList()->currentIndex(), 0);
    // OK without a pick keeps *.xyz and does not reload; reloads_ still holds the 1 from the block
    // above.
    dialog.accept();
    EXPECT_EQ(Text(kSectionDisplay, "DefaultSearch"), "*.xyz");
    EXPECT_EQ(reloads_, 1);
}

// Edits on all three pages followed by reject leave the settings file byte for byte as before,
// create no association files and call neither hook.
TEST_F(OptionsDialogTest, CancelWritesNothingThePagesKeepForOk)
{
    ASSERT_TRUE(SetSettingInt(kSectionMisc, "maxundo", 12));
    ASSERT_TRUE(ResetSearchList());
    // The snapshot is taken after both setup writes, so only a write made by the dialog can
    // differ.
    const QByteArray before = ReadAll(SettingsFile());
    COptionsDialog dialog(nullptr, hooks_, places_);
    dialog.MiscPage()->UndoField()->Type("40");
    dialog.ShowPage(COptionsDialog::kPageDisplay);
    dialog.DisplayPage()->StyleBoxes()[0]->click();
    dialog.DisplayPage()->ChooseSearchEntry(5);
    dialog.ShowPage(COptionsDialog::kPageAssociation);
    dialog.AssociationPage()->SelectAll();
    dialog.reject();
    EXPECT_EQ(ReadAll(SettingsFile()), before);
    EXPECT_FALSE(QFile::exists(places_.configHome + "/mimeapps.list"));
    EXPECT_FALSE(QFile::exists(places_.dataHome + "/applications/vexmira.desktop"));
    EXPECT_EQ(reloads_, 0);
    EXPECT_TRUE(undoDepths_.empty());
}

// Starts with gif owned and a stored original handler for .gif, which the page must show, then
// changes ownership and applies it on OK.
TEST_F(OptionsDialogTest, AssociationPageTicksSharedTypesTogetherAndOkApplies)
{
    // Takes ownership of gif first, so its row loads ticked.
    ASSERT_TRUE(ApplyAssociations(places_, {{"gif", true}}).ok);
    // This string is what the third column shows and what OK writes back to mimeapps.list once gif
    // is released.
    ASSERT_TRUE(SetSettingString(kSectionAssociations, ".gif", "eog.desktop;"));
    COptionsDialog dialog(nullptr, hooks_, places_);
    dialog.ShowPage(COptionsDialog::kPageAssociation);
    CPropertiesAsc* page = dialog.AssociationPage();
    QTreeWidget* list = page->List();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "File Type");
    EXPECT_EQ(list->headerItem()->text(1), "Extension");
    EXPECT_EQ(list->headerItem()->text(2), "Original Value");
    EXPECT_EQ(page->SelectAllButton()->text(), "&Select all");
    EXPECT_EQ(page->RefreshButton()->text(), "&Refresh");
    // Finds a row by its extension column and returns nullptr when no row has it, as for pgx.
    auto row = [list](const char* ext) -> QTreeWidgetItem* {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == QLatin1String(ext)) return list->topLevelItem(i);
        return nullptr;
    };
    ASSERT_NE(row("gif"), nullptr);
    EXPECT_EQ(row("pgx"), nullptr);
    EXPECT_EQ(row("gif")->checkState(0), Qt::Checked);
    EXPECT_EQ(row("gif")->text(0), "Graphics Interchange Format");
    EXPECT_EQ(row("gif")->text(2), "eog.desktop;");
    EXPECT_EQ(row("png")->checkState(0), Qt::Unchecked);

    // Ticking jpg also ticks jpeg, since both belong to one type; unticking gif below hands it
    // back to its original value on OK.
    page->SetTicked(list->indexOfTopLevelItem(row("jpg")), true);
    EXPECT_EQ(row("jpeg")->checkState(0), Qt::Checked) << "jpg and jpeg are one type";
    page->SetTicked(list->indexOfTopLevelItem(row("gif")), false);
    dialog.accept();
    EXPECT_TRUE(IsOwnedExtension(places_, "jpeg"));
    EXPECT_FALSE(IsOwnedExtension(places_, "gif"));
    EXPECT_FALSE(IsOwnedExtension(places_, "png"));
    EXPECT_TRUE(ReadAll(places_.configHome + "/mimeapps.list").contains("image/gif=eog.desktop;"));

    // Select all on a second dialog makes every listed row owned after OK.
    COptionsDialog again(nullptr, hooks_, places_);
    again.ShowPage(COptionsDialog::kPageAssociation);
    again.AssociationPage()->SelectAll();
    again.accept();
    for (const AssociationRow& r : AssociationRows(places_)) EXPECT_TRUE(r.owned) << r.extension.toStdString();
}

// A 5 MiB mimeapps.list makes applying fail; OK then reports through the prompt hook, naming the
// size as the cause, and the dialog still ends accepted.
TEST_F(OptionsDialogTest, AssociationFailureIsTold)
{
    // The directory must exist before the large file can be written into it.
    QDir().mkpath(places_.configHome);
    QFile big(places_.configHome + "/mimeapps.list");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.write(QByteArray(5 * 1024 * 1024, '#')));
    big.close();
    COptionsDialog dialog(nullptr, hooks_, places_);
    std::vector<PromptRequest> told;
    // Replaces the message box, so the request is recorded and answered with Ok without showing a
    // window.
    dialog.SetPrompt([&told](const PromptRequest& r) {
        told.push_back(r);
        return QMessageBox::Ok;
    });
    dialog.ShowPage(COptionsDialog::kPageAssociation);
    dialog.AssociationPage()->SetTicked(0, true);
    dialog.accept();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, "Association");
    EXPECT_TRUE(told[0].text.startsWith("The file associations could not be changed.")) << told[0].text.toStdString();
    EXPECT_TRUE(told[0].text.contains("too large")) << told[0].text.toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The Properties command, routed through the main frame, opens the dialog through the dialog
// driver, and OK reaches the active child's editor history.
TEST_F(OptionsDialogTest, PropertiesCommandReachesTheActiveEditor)
{
    CMainFrame frame;
    CChildFrame* child = frame.NewWindow(false);
    ASSERT_NE(child, nullptr);
    bool shown = false;
    // The driver replaces the modal run: any other dialog is rejected, while the options dialog
    // gets 33 typed and is accepted.
    SetDialogDriver([&shown](QDialog& d) {
        auto* options = qobject_cast<COptionsDialog*>(&d);
        if (!options) return int(QDialog::Rejected);
        shown = true;
        options->MiscPage()->UndoField()->Type("33");
        options->accept();
        return int(QDialog::Accepted);
    });
    frame.Router().RefreshAll();
    EXPECT_TRUE(frame.Router().Execute(kCmdProperties));
    // Cleared before shown goes out of scope, since the driver captured it by reference.
    SetDialogDriver(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Dword(kSectionMisc, "maxundo"), 33u);
    // The new depth reached the editor's history, not only the store.
    EXPECT_EQ(child->GetEditor()->History().GetMaximum(), 33u);
}

} // namespace
} // namespace vex
