#pragma once
// The caption under a tile: the file name on up to two lines. The first
// line breaks after a separator where one falls late enough (else anywhere);
// a second line too long is shortened in the middle, so the name's end (its
// number and extension) stays readable. The whole name is the tile's
// tool-tip.

#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>

namespace vex {

// The caption of name in lines of width pixels, lines parted by '\n'.
QString TileCaption(const QString& name, const QFontMetrics& metrics, int width);

class CTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace vex
