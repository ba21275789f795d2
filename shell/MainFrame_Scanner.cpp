// The main frame's scanner: its session, the two commands, and where the
// scanned images go (the active editor's Paste dialog, in a new window when
// none is open).

#include <QStatusBar>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "shell/MainFrame.h"
#include "shell/TwainSession.h"

namespace vex {
namespace {

// How long a scanner failure stays on the status bar.
constexpr int kStatusMs = 8000;

void ReceiveImages(CMainFrame& frame, std::vector<Raster> images)
{
    CChildFrame* child = frame.ActiveChild();
    if (!child && !frame.Children().isEmpty()) child = frame.Children().front();
    // An empty window: its editor offers the scan as a new image.
    if (!child) child = frame.NewWindow(false);
    CIconView* editor = child ? child->GetEditor() : nullptr;
    if (!editor) return;
    editor->PasteFrames(PasteSource{std::move(images), std::nullopt});
}

} // namespace

CTwainSession& MainFrameScanner(CMainFrame& frame)
{
    auto* session = frame.findChild<CTwainSession*>(QString(), Qt::FindDirectChildrenOnly);
    if (session) return *session;
    session = new CTwainSession(&frame);
    session->SetImageReceiver([&frame](std::vector<Raster> images) { ReceiveImages(frame, std::move(images)); });
    QObject::connect(session, &CTwainSession::AcquireFinished, &frame, [&frame, session] {
        if (!session->LastStatus().isEmpty()) frame.statusBar()->showMessage(session->LastStatus(), kStatusMs);
    });
    session->Start();
    return *session;
}

bool ScannerCommandEnabled(CMainFrame& frame, int)
{
    const CTwainSession& session = MainFrameScanner(frame);
    return session.IsLoaded() && !session.IsBusy() && !session.IsSourceEnabled();
}

void RunSelectSource(CMainFrame& frame, int) { MainFrameScanner(frame).SelectSource(&frame); }

void RunAcquire(CMainFrame& frame, int) { MainFrameScanner(frame).Acquire(&frame); }

} // namespace vex
