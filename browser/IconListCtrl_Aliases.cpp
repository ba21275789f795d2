// The file list's aliases: links beside a shown file have no tiles of their
// own; their names go into the tool-tip of the file's tile.
#include "browser/FileAliases.h"
#include "browser/FileFinder.h"
#include "browser/IconListCtrl.h"

namespace vex {

bool CIconListCtrl::JoinAsAlias(const QString& name)
{
    const std::string folder = folder_.toStdString();
    const std::string path = CFileFinder::Join(folder, name.toStdString());
    // Only a link can be an alias: a plain file is not compared with every
    // tile (a folder receiving thousands of files would stall the window).
    if (!IsSymbolicLink(path)) return false;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const QString& owner = tiles_[i].name;
        if (owner == name || (i > 0 && tiles_[i - 1].name == owner)) continue;
        if (!IsLinkTo(path, CFileFinder::Join(folder, owner.toStdString()))) continue;
        QStringList& names = aliases_[owner];
        if (!names.contains(name)) names << name;
        for (int at : index_.Positions(owner)) item(at)->setToolTip(ToolTipOf(tiles_[static_cast<size_t>(at)]));
        return true;
    }
    return false;
}

void CIconListCtrl::ForgetAlias(const QString& name)
{
    for (auto it = aliases_.begin(); it != aliases_.end(); ++it) {
        if (!it->removeOne(name)) continue;
        const QString owner = it.key();
        if (it->isEmpty()) aliases_.erase(it);
        for (int at : index_.Positions(owner)) item(at)->setToolTip(ToolTipOf(tiles_[static_cast<size_t>(at)]));
        return;
    }
}

QString CIconListCtrl::ToolTipOf(const FileTile& tile) const
{
    // The whole name, which the caption may shorten.
    QString tip = tile.unreadable.isEmpty() ? tile.name : QString("Cannot read %1: %2").arg(tile.name, tile.unreadable);
    if (const auto alias = aliases_.constFind(tile.name); alias != aliases_.constEnd())
        tip += QStringLiteral("\nAlso named: ") +
               alias->join(QStringLiteral(", "));
    return tip;
}

} // namespace vex
