/*
 * Creates the three browser panes. Each pane comes from a factory held in a function-local static;
 * while that factory is empty, the real widget is made and given a fixed object name. Setting a
 * factory changes every later call, and moving in an empty function brings back the real pane.
 */
#include "window/BrowserPanes.h"

#include "browser/MultiImageView.h"
#include "browser/ShellIconListView.h"
#include "browser/ShellTreeView.h"

namespace vex {
namespace {

PaneFactory& TreeFactory()
{
    static PaneFactory f;
    return f;
}
PaneFactory& ListFactory()
{
    static PaneFactory f;
    return f;
}
PaneFactory& StripFactory()
{
    static PaneFactory f;
    return f;
}

// The object name lets a pane be found by name; returns the same pointer.
QWidget* Named(QWidget* pane, const char* name)
{
    pane->setObjectName(QLatin1String(name));
    return pane;
}

} // namespace

QWidget* CreateFolderTreePane(QWidget* parent)
{
    return TreeFactory() ? TreeFactory()(parent) : Named(new CMyShellTreeView(parent), "folderTree");
}
QWidget* CreateFileListPane(QWidget* parent)
{
    return ListFactory() ? ListFactory()(parent) : Named(new CMyShellIconListView(parent), "fileList");
}
QWidget* CreateFrameStripPane(QWidget* parent)
{
    return StripFactory() ? StripFactory()(parent) : Named(new CMultiImageView(parent), "frameStrip");
}

void SetFolderTreeFactory(PaneFactory make) { TreeFactory() = std::move(make); }
void SetFileListFactory(PaneFactory make) { ListFactory() = std::move(make); }
void SetFrameStripFactory(PaneFactory make) { StripFactory() = std::move(make); }

} // namespace vex
