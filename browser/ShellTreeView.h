#pragma once
// The folder pane of a browser window: the folder tree, walked to the saved
// path at start, telling which folder the file list shows; files dropped on
// it open like command-line paths.

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "browser/ShellTreeCtrl.h"

namespace vex {

class CMyShellTreeView : public QWidget {
    Q_OBJECT
public:
    // roots: the items to show; empty means this machine's.
    explicit CMyShellTreeView(QWidget* parent = nullptr, const TreeRoots* roots = nullptr);
    ~CMyShellTreeView() override;

    void NavigateTo(const QString& folder, const QString& fileName);
    // "Path" and "PathFile" of the settings store; the documents folder (or
    // the home folder) when no path was saved.
    void NavigateToSaved();
    QString CurrentFolder() const { return tree_->CurrentPath(); }
    // Refreshes the children of the current item and of each ancestor (the
    // file list's watcher saw folders change).
    void RefreshChildren();
    CShellTreeCtrl* TreeCtrl() const { return tree_; }
    // What a drop does: the first local path that exists is opened (true).
    bool DropUrls(const QList<QUrl>& urls);

signals:
    void folderChanged(const QString& folder, const QString& fileToSelect);
    // A file or folder dropped on the tree: opened like a command-line path.
    void pathDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    CShellTreeCtrl* tree_;
};

} // namespace vex
