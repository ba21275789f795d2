// The recovery copy of a child window's image, and a recovered image shown
// in the window.

#include <QDir>
#include <QFileInfo>

#include "editing/recovery/RecoveryStore.h"
#include "editing/recovery/RecoveryWriter.h"
#include "editor/IconView.h"
#include "editor/pages/GeneralInfoBar.h"
#include "platform/Settings.h"
#include "window/ChildFrame.h"

namespace vex {

void CChildFrame::StartRecovery()
{
    recovery_ = new RecoveryWriter(editor_->Document(), RecoveryStore::Session(),
                                   [this] { return editor_->Executor().WorkersPending(); }, this);
    recovery_->SetLimit(uint64_t{GetRecoveryLimitMb()} * 1024 * 1024);
}

bool CChildFrame::ShowRecovered(RecoveryCopy copy, const QString& file)
{
    std::optional<QString> path;
    if (!copy.originalPath.empty()) path = QString::fromStdString(copy.originalPath);
    if (!editor_->ShowRecoveredImage(std::move(copy.image), path, copy.type)) return false;
    recovery_->Adopt(file);
    // The browser shows the image's folder with its file selected, without
    // reading the file again.
    if (path) {
        const QFileInfo info(*path);
        if (info.absoluteDir().exists()) NavigateTo(info.absolutePath(), info.fileName(), false);
    }
    if (infoBar_ && infoBar_->ActiveEditor() == editor_) infoBar_->Rebuild(editor_->GetPathName(), 0);
    return true;
}

} // namespace vex
