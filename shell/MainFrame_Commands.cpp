// The main frame's commands as rows: bar toggles, web pages, windows, open,
// update check, about, exit, the scanner and cursor theme conversion. Rows
// without a handler wait for the feature named in them and show disabled.

#include <QDockWidget>
#include <QFileDialog>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

#include "editor/dialogs/ModalDialog.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/dialogs/sizes/NewImageDialog.h"
#include "image/ImageType.h"
#include "platform/Settings.h"
#include "resources/Commands.h"
#include "shell/AboutBox.h"
#include "shell/ConvertThemeDialog.h"
#include "shell/HelpWindow.h"
#include "shell/MainFrame.h"
#include "shell/options/OptionsDialog.h"
#include "shell/TwainSession.h"
#include "shell/UpdateReminder.h"

namespace vex {
namespace {

using MainRow = CommandRow<CMainFrame>;

// "desc|patterns|desc|patterns||" as the open dialog wants it.
QString DialogFilter()
{
    // The filter comes from FileDialogFilter(-1) as one string split on '|', so descriptions sit
    // at even indexes and pattern lists at odd ones.
    const QStringList parts = QString::fromStdString(FileDialogFilter(-1)).split(QLatin1Char('|'));
    QStringList entries;
    // The i + 1 bound skips a trailing description that has no pattern list, and an empty
    // description ends the loop. For example, "Icons|*.ico;*.cur||" yields one entry, "Icons
    // (*.ico *.cur)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        // Qt wants the patterns separated by spaces, not semicolons. Empty pieces from doubled or
        // trailing semicolons are dropped, so "*.ico;;*.cur;" gives "*.ico *.cur".
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    // Qt separates one filter entry from the next with ";;".
    return entries.join(QStringLiteral(";;"));
}

// Toolbar toggle ids are matched to bars through the ToolBars() table. An id missing from the
// table gives null, so its toggle shows unchecked and toggling it does nothing.
QWidget* ToolBarOf(CMainFrame& f, int toggleId)
{
    for (const ToolBarInfo& info : ToolBars()) {
        if (info.toggleId == toggleId) return f.ToolBar(info.barId);
    }
    return nullptr;
}
// The unused int lets these fit the same signature as ToolBarOf, so all of them can be passed to
// BarShown and ToggleBar.
QWidget* StatusBarOf(CMainFrame& f, int) { return f.statusBar(); }
QWidget* HistogramBarOf(CMainFrame& f, int) { return f.Dock(kBarHistogram); }

// A bar toggle is checked while its bar is visible.
template <QWidget* (*Bar)(CMainFrame&, int)>
bool BarShown(CMainFrame& f, int id)
{
    const QWidget* bar = Bar(f, id);
    return bar && !bar->isHidden();
}
template <QWidget* (*Bar)(CMainFrame&, int)>
void ToggleBar(CMainFrame& f, int id)
{
    // isHidden is true only after an explicit hide, so the toggle flips the bar's own state even
    // while the main window itself is not shown.
    if (QWidget* bar = Bar(f, id)) bar->setVisible(bar->isHidden());
}

void OpenWebPageOf(CMainFrame& f, int id)
{
    // kCmdWebsite and any id not listed below fall through to the website page.
    WebPage page = WebPage::Website;
    switch (id) {
    case kCmdHome: page = WebPage::Home; break;
    case kCmdTech: page = WebPage::Tech; break;
    case kCmdCommunity: page = WebPage::Community; break;
    default: break;
    }
    OpenWebPage(page, QString::fromStdString(GetWebPage(page)), &f);
}

void OpenManual(CMainFrame& f, int) { ShowManual(&f); }

void NewWindow(CMainFrame& f, int) { f.NewWindow(); }
bool HasChildren(CMainFrame& f, int) { return !f.Children().isEmpty(); }
void Cascade(CMainFrame& f, int) { f.Cascade(); }
void Tile(CMainFrame& f, int) { f.MdiArea()->tileSubWindows(); }
void ArrangeIcons(CMainFrame& f, int) { f.ArrangeIcons(); }
void Open(CMainFrame& f, int)
{
    // A cancelled dialog returns an empty path, and nothing is opened.
    const QString path = QFileDialog::getOpenFileName(&f, QStringLiteral("Open"), QString(), DialogFilter());
    if (!path.isEmpty()) f.OpenPath(path);
}
// With a child window the child refreshes its folder; without one a window opens.
void RefreshWithoutChild(CMainFrame& f, int)
{
    if (!f.ActiveChild()) f.NewWindow();
}
// The chosen frames open in a window of their own, untitled until saved.
void NewImage(CMainFrame& f, int)
{
    CNewImageDialog dialog(&f);
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    NewImageSpec spec = dialog.Spec();
    // The new image takes the default frame rate as its delay, whatever the dialog set.
    spec.delay = GetDefaultFrameRate();
    std::vector<Raster> frames = MakeNewImageFrames(spec);
    // When no frame was made, no window is opened.
    if (frames.empty()) return;
    // NewWindow(false) skips the saved folder, so the window holds only the new image.
    if (CChildFrame* child = f.NewWindow(false)) child->GetEditor()->SetUntitledImage(std::move(frames));
}
void CheckForUpdates(CMainFrame& f, int) { ShowUpdateDialog(&f); }
void About(CMainFrame& f, int)
{
    CAboutDlg about(&f);
    about.exec();
}
void Exit(CMainFrame& f, int) { f.close(); }
// The options reach the active window's browser and editor through hooks.
void Options(CMainFrame& f, int)
{
    OptionsHooks hooks;
    // The hooks capture the frame and look up the active child each time they run. They act on
    // whichever window is active at that moment and do nothing when there is none.
    hooks.reloadFileList = [&f] {
        if (CChildFrame* child = f.ActiveChild()) child->RefreshFolder();
    };
    hooks.setUndoDepth = [&f](uint32_t depth) {
        if (CChildFrame* child = f.ActiveChild()) child->GetEditor()->SetHistoryLimit(depth);
    };
    COptionsDialog dialog(&f, std::move(hooks));
    RunModalDialog(dialog);
}

// The converted theme can be shown in the browser at once.
void ConvertCursorTheme(CMainFrame& f, int)
{
    CConvertThemeDialog dialog(&f);
    // The folder is shown in the active child, or in a new window when none is open.
    dialog.SetOpenFolder([&f](const QString& folder) { f.OpenPath(folder); });
    RunModalDialog(dialog);
}

// Cascade, tile and arrange are enabled only while a child window exists. The two scanner rows ask
// the scanner session whether they can run.
constexpr MainRow kRows[] = {
    {kCmdViewStatusBar, nullptr, &BarShown<StatusBarOf>, &ToggleBar<StatusBarOf>},
    {kCmdHistogram, nullptr, &BarShown<HistogramBarOf>, &ToggleBar<HistogramBarOf>},
    {kCmdWebsite, nullptr, nullptr, &OpenWebPageOf},
    {kCmdHome, nullptr, nullptr, &OpenWebPageOf},
    {kCmdTech, nullptr, nullptr, &OpenWebPageOf},
    {kCmdCommunity, nullptr, nullptr, &OpenWebPageOf},
    {kCmdFileNew, nullptr, nullptr, &NewWindow},
    {kCmdWindowNew, nullptr, nullptr, &NewWindow},
    {kCmdWindowCascade, &HasChildren, nullptr, &Cascade},
    {kCmdWindowTileHorz, &HasChildren, nullptr, &Tile},
    {kCmdWindowArrange, &HasChildren, nullptr, &ArrangeIcons},
    {kCmdOpen, nullptr, nullptr, &Open},
    {kCmdRefresh, nullptr, nullptr, &RefreshWithoutChild},
    {kCmdCheckUpdates, nullptr, nullptr, &CheckForUpdates},
    {kCmdAppAbout, nullptr, nullptr, &About},
    {kCmdAppExit, nullptr, nullptr, &Exit},
    {kCmdNewImage, nullptr, nullptr, &NewImage},
    {kCmdProperties, nullptr, nullptr, &Options},
    {kCmdSelectSource, &ScannerCommandEnabled, nullptr, &RunSelectSource},
    {kCmdAcquire, &ScannerCommandEnabled, nullptr, &RunAcquire},
    {kCmdConvertCursorTheme, nullptr, nullptr, &ConvertCursorTheme},
    {kCmdTipOfTheDay, nullptr, nullptr, nullptr, "tip of the day"},
    {kCmdHelpFinder, nullptr, nullptr, &OpenManual},
    {kCmdHelp, nullptr, nullptr, &OpenManual},
    {kCmdContextHelp, nullptr, nullptr, &OpenManual},
    {kCmdDefaultHelp, nullptr, nullptr, &OpenManual},
};

} // namespace

const CommandRows<CMainFrame>& CMainFrame::Commands()
{
    // The rows are built once, on the first call: first a toggle row for each toolbar in
    // ToolBars(), then the fixed rows.
    static const CommandRows<CMainFrame> rows = [] {
        CommandRows<CMainFrame> r;
        for (const ToolBarInfo& info : ToolBars())
            r.Add({info.toggleId, nullptr, &BarShown<ToolBarOf>, &ToggleBar<ToolBarOf>});
        r.Add(kRows);
        return r;
    }();
    return rows;
}

// Commands are dispatched through the shared row table, so adding a command means adding a row
// rather than changing these two methods.
bool CMainFrame::OnCommand(int id) { return Commands().Run(this, id); }

bool CMainFrame::OnUpdateCommand(int id, CommandState& state) { return Commands().Update(this, id, state); }

} // namespace vex
