#pragma once
// The tree control of a browser window's folder pane: the documents folder,
// every mounted volume and a network node holding the mounted network file
// systems, each branch filled when it is first expanded. It keeps the current
// path (always ending with "/") that the file list shows, and can be walked
// to any path.

#include <functional>
#include <vector>

#include <QList>
#include <QString>
#include <QUrl>
#include <QTreeWidget>
#include <QWidget>

namespace vex {

// Picture numbers of the tree's items.
enum TreeImage {
    kImageOpenFolder = 0,
    kImageClosedFolder = 1,
    // 2..6: the drive kinds of browser/DriveType.h
    kImageNetwork = 7,
    kImageDocuments = 10,
    kImageInaccessible = 11,
};

// One top-level item (or one network file system below the network node).
struct TreeRoot {
    QString caption;
    QString path; // mount point or folder, without a final "/" unless it is "/"
    int image = kImageClosedFolder;
};

struct TreeRoots {
    std::vector<TreeRoot> roots;   // documents (or home) folder first, then volumes
    std::vector<TreeRoot> network; // below "Network Neighborhood"
};

// The documents folder (the home folder without one), the mounted volumes and the network file systems of
// this machine.
TreeRoots SystemTreeRoots();

class CShellTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kSelectedImageRole = Qt::UserRole + 2;
    static constexpr int kPathRole = Qt::UserRole + 3;
    static constexpr int kNetworkRootRole = Qt::UserRole + 4;

    explicit CShellTreeCtrl(QWidget* parent = nullptr);

    void AddRoots(const TreeRoots& roots);
    QString ItemPath(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* InsertChild(QTreeWidgetItem* parent, const QString& caption, int image, bool hasChildren,
                                 int selectedImage = -1);
    bool Populate(const QString& path, QTreeWidgetItem* item);
    void RefreshChildren(QTreeWidgetItem* item);
    void NavigateTo(const QString& path, const QString& fileName);
    QString CurrentPath() const { return currentPath_; }
    QTreeWidgetItem* CurrentItem() const { return currentItem_; }
    QTreeWidgetItem* NetworkRoot() const { return networkRoot_; }
    bool IsNetworkRoot(const QTreeWidgetItem* item) const { return item && item == networkRoot_; }
    static QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& caption);

signals:
    void showFolder(const QString& folder, const QString& fileName);

private:
    void OnExpanded(QTreeWidgetItem* item);
    void OnCurrentChanged(QTreeWidgetItem* item);
    QTreeWidgetItem* RootFor(const QString& path, QString& rest);
    void SetImage(QTreeWidgetItem* item, int image, int selectedImage);

    QTreeWidgetItem* networkRoot_ = nullptr;
    std::vector<TreeRoot> network_;
    QTreeWidgetItem* currentItem_ = nullptr;
    QString currentPath_;
    bool busy_ = false;
};

} // namespace vex
