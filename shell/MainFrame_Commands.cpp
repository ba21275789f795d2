// The main frame's commands as rows: bar toggles, web pages, windows, open,
// update check, about, exit and the scanner. Rows without a handler wait for
// the feature named in them and show disabled.

#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "editor/ChildFrame.h"
#include "image/ImageType.h"
#include "platform/Settings.h"
#include "resources/Commands.h"
#include "shell/AboutBox.h"
#include "shell/MainFrame.h"
#include "shell/TwainSession.h"
#include "shell/UpdateReminder.h"

namespace vex {
namespace {

using MainRow = CommandRow<CMainFrame>;

// "desc|patterns|desc|patterns||" as the open dialog wants it.
QString DialogFilter()
{
    const QStringList parts = QString::fromStdString(FileDialogFilter(-1)).split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return entries.join(QStringLiteral(";;"));
}

QWidget* ToolBarOf(CMainFrame& f, int toggleId)
{
    for (const ToolBarInfo& info : ToolBars()) {
        if (info.toggleId == toggleId) return f.ToolBar(info.barId);
    }
    return nullptr;
}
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
    if (QWidget* bar = Bar(f, id)) bar->setVisible(bar->isHidden());
}

void OpenWebPage(CMainFrame&, int id)
{
    WebPage page = WebPage::Website;
    switch (id) {
    case kCmdHome: page = WebPage::Home; break;
    case kCmdTech: page = WebPage::Tech; break;
    case kCmdCommunity: page = WebPage::Community; break;
    default: break;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(GetWebPage(page))));
}

void NewWindow(CMainFrame& f, int) { f.NewWindow(); }
void Open(CMainFrame& f, int)
{
    const QString path = QFileDialog::getOpenFileName(&f, QStringLiteral("Open"), QString(), DialogFilter());
    if (!path.isEmpty()) f.OpenPath(path);
}
// With a child window the child refreshes its folder; without one a window opens.
void RefreshWithoutChild(CMainFrame& f, int)
{
    if (!f.ActiveChild()) f.NewWindow();
}
void CheckForUpdates(CMainFrame& f, int) { ShowUpdateDialog(&f); }
void About(CMainFrame& f, int)
{
    CAboutDlg about(&f);
    about.exec();
}
void Exit(CMainFrame& f, int) { f.close(); }

constexpr MainRow kRows[] = {
    {kCmdViewStatusBar, nullptr, &BarShown<StatusBarOf>, &ToggleBar<StatusBarOf>},
    {kCmdHistogram, nullptr, &BarShown<HistogramBarOf>, &ToggleBar<HistogramBarOf>},
    {kCmdWebsite, nullptr, nullptr, &OpenWebPage},
    {kCmdHome, nullptr, nullptr, &OpenWebPage},
    {kCmdTech, nullptr, nullptr, &OpenWebPage},
    {kCmdCommunity, nullptr, nullptr, &OpenWebPage},
    {kCmdFileNew, nullptr, nullptr, &NewWindow},
    {kCmdWindowNew, nullptr, nullptr, &NewWindow},
    {kCmdOpen, nullptr, nullptr, &Open},
    {kCmdRefresh, nullptr, nullptr, &RefreshWithoutChild},
    {kCmdCheckUpdates, nullptr, nullptr, &CheckForUpdates},
    {kCmdAppAbout, nullptr, nullptr, &About},
    {kCmdAppExit, nullptr, nullptr, &Exit},
    {kCmdNewImage, nullptr, nullptr, nullptr, "new image"},
    {kCmdProperties, nullptr, nullptr, nullptr, "options sheet"},
    {kCmdSelectSource, &ScannerCommandEnabled, nullptr, &RunSelectSource},
    {kCmdAcquire, &ScannerCommandEnabled, nullptr, &RunAcquire},
    {kCmdTipOfTheDay, nullptr, nullptr, nullptr, "tip of the day"},
    {kCmdHelpFinder, nullptr, nullptr, nullptr, "help window"},
    {kCmdHelp, nullptr, nullptr, nullptr, "help window"},
    {kCmdContextHelp, nullptr, nullptr, nullptr, "help window"},
    {kCmdDefaultHelp, nullptr, nullptr, nullptr, "help window"},
};

} // namespace

const CommandRows<CMainFrame>& CMainFrame::Commands()
{
    static const CommandRows<CMainFrame> rows = [] {
        CommandRows<CMainFrame> r;
        for (const ToolBarInfo& info : ToolBars())
            r.Add({info.toggleId, nullptr, &BarShown<ToolBarOf>, &ToggleBar<ToolBarOf>});
        r.Add(kRows);
        return r;
    }();
    return rows;
}

bool CMainFrame::OnCommand(int id) { return Commands().Run(this, id); }

bool CMainFrame::OnUpdateCommand(int id, CommandState& state) { return Commands().Update(this, id, state); }

} // namespace vex
