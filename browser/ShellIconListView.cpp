/*
 * Wraps a list control that is only created when the first non-empty folder is shown. Until then
 * every forwarding method does nothing, and UpdateFileTile returns false. CreateList adds the
 * control to the zero-margin layout and hands it any prompt set earlier. It also relays the
 * control's five request signals unchanged as this widget's own signals.
 */
#include "browser/ShellIconListView.h"

#include <QVBoxLayout>

namespace vex {

CMyShellIconListView::CMyShellIconListView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CMyShellIconListView::~CMyShellIconListView()
{
    // The list joins its threads in its own destructor, which runs before
    // this widget's children are gone.
    delete list_;
    list_ = nullptr;
}

void CMyShellIconListView::CreateList()
{
    list_ = new CIconListCtrl(this);
    layout()->addWidget(list_);
    // A prompt set before the list existed is handed over here; SetPrompt covers a prompt set
    // later.
    if (prompt_) list_->SetPrompt(prompt_);
    connect(list_, &CIconListCtrl::openImageRequested, this, &CMyShellIconListView::openImageRequested);
    connect(list_, &CIconListCtrl::showNothingRequested, this, &CMyShellIconListView::showNothingRequested);
    connect(list_, &CIconListCtrl::refreshRequested, this, &CMyShellIconListView::refreshRequested);
    connect(list_, &CIconListCtrl::folderTreeChanged, this, &CMyShellIconListView::folderTreeChanged);
    connect(list_, &CIconListCtrl::fileRenamed, this, &CMyShellIconListView::fileRenamed);
}

void CMyShellIconListView::SetPrompt(PromptFunction prompt)
{
    prompt_ = std::move(prompt);
    // The prompt is kept either way, so a list created later still receives it.
    if (list_) list_->SetPrompt(prompt_);
}

void CMyShellIconListView::ShowFolder(const QString& folder, const QString& fileToSelect)
{
    // Once a list exists, a request must match the tree's current path. Before that, only an empty
    // folder is refused, so the first real request creates the list.
    if (list_) {
        // Exact comparison: a request queued before the tree moved on is stale.
        if (currentPath_ && folder != currentPath_()) return;
    } else {
        if (folder.isEmpty()) return;
        CreateList();
    }
    list_->LoadFolder(folder, fileToSelect, 0);
}

bool CMyShellIconListView::UpdateFileTile(const QString& path)
{
    // Short-circuits to false until the first folder has been shown.
    return list_ && list_->UpdateFileTile(path);
}

void CMyShellIconListView::RemoveFileTiles(const QString& path)
{
    if (list_) list_->RemoveFileTiles(path);
}

void CMyShellIconListView::DeleteSelectedFiles()
{
    if (list_) list_->DeleteSelectedFiles();
}

void CMyShellIconListView::SelectEditorFile(const QString& path)
{
    if (list_) list_->SelectEditorFile(path);
}

} // namespace vex
