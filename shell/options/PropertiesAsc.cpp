/*
 * Lists the rows from AssociationRows(places_) in a three-column checkable tree, one row per
 * extension, and keeps each row's MIME type in a data role. Ticking a row spreads its state to
 * every other row of the same type through RowTicked. syncing_ silences that handler during fills
 * and during its own spreading. Apply turns the rows into extension and tick pairs for
 * ApplyAssociations, then refills the list from the current defaults.
 */
#include "shell/options/PropertiesAsc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vex {
namespace {

enum Column { kColumnType = 0, kColumnExtension = 1, kColumnOriginal = 2 };
// The item keeps its row's MIME type, so ticks can follow the type.
constexpr int kMimeRole = Qt::UserRole + 1;

} // namespace

CPropertiesAsc::CPropertiesAsc(const AssociationPlaces& places, QWidget* parent)
    : QWidget(parent), places_(places)
{
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(false);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    selectAll_ = new QPushButton(QStringLiteral("&Select all"), this);
    refresh_ = new QPushButton(QStringLiteral("&Refresh"), this);
    buttons->addWidget(selectAll_);
    buttons->addWidget(refresh_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(selectAll_, &QPushButton::clicked, this, &CPropertiesAsc::SelectAll);
    connect(refresh_, &QPushButton::clicked, this, &CPropertiesAsc::FillAssociations);
    connect(list_, &QTreeWidget::itemChanged, this, &CPropertiesAsc::RowTicked);
    FillAssociations();
}

void CPropertiesAsc::FillAssociations()
{
    // std::exchange keeps the earlier flag, so a fill started while already syncing leaves it set
    // afterwards; the setCheckState calls below fire itemChanged, which RowTicked must ignore
    // here.
    const bool wasSyncing = std::exchange(syncing_, true);
    // Headers and widths are set only on the first fill, so Refresh leaves the current column
    // widths alone.
    if (list_->columnCount() < 3 || list_->headerItem()->text(kColumnType).isEmpty()) {
        list_->setColumnCount(3);
        list_->setHeaderLabels({QStringLiteral("File Type"), QStringLiteral("Extension"),
                                QStringLiteral("Original Value")});
        SetColumnWidths();
    }
    list_->clear();
    for (const AssociationRow& row : AssociationRows(places_)) {
        auto* item = new QTreeWidgetItem(list_, {row.description, row.extension, row.original});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kColumnType, row.owned ? Qt::Checked : Qt::Unchecked);
        item->setData(kColumnType, kMimeRole, row.mimeType);
        for (int c = 0; c < 3; ++c) item->setToolTip(c, row.mimeType);
    }
    syncing_ = wasSyncing;
}

void CPropertiesAsc::SetColumnWidths()
{
    // The type column three times as wide as each of the others. Shares of
    // 6/7, 2/7 and 2/7 add up to more than the list and would start with the
    // previous opener out of sight, so the same ratio is fitted to the width.
    const int tenth = list_->viewport()->width() / 10;
    // For a 505-pixel viewport, tenth is 50, giving 300, 100 and 100, with the 5 leftover pixels
    // unused.
    list_->setColumnWidth(kColumnType, tenth * 6);
    list_->setColumnWidth(kColumnExtension, tenth * 2);
    list_->setColumnWidth(kColumnOriginal, tenth * 2);
}

void CPropertiesAsc::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list has its real width only once it is shown.
    SetColumnWidths();
}

void CPropertiesAsc::SelectAll()
{
    // Each setCheckState fires itemChanged, so rows that share a type also pass through RowTicked;
    // they end ticked anyway.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setCheckState(kColumnType, Qt::Checked);
}

void CPropertiesAsc::SetTicked(int row, bool ticked)
{
    // A row number outside the list does nothing.
    if (QTreeWidgetItem* item = list_->topLevelItem(row))
        item->setCheckState(kColumnType, ticked ? Qt::Checked : Qt::Unchecked);
}

void CPropertiesAsc::RowTicked(QTreeWidgetItem* item, int column)
{
    // Checks on other columns, and changes made while syncing, are ignored; the flag set next
    // keeps this loop's own setCheckState calls from coming back here.
    if (syncing_ || column != kColumnType) return;
    syncing_ = true;
    const QString type = item->data(kColumnType, kMimeRole).toString();
    const Qt::CheckState state = item->checkState(kColumnType);
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = list_->topLevelItem(i);
        if (other != item && other->data(kColumnType, kMimeRole).toString() == type)
            other->setCheckState(kColumnType, state);
    }
    syncing_ = false;
}

AssociationResult CPropertiesAsc::Apply()
{
    std::vector<AssociationTick> ticks;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        // Rows are reported by their extension text, so two rows of one type give two ticks with
        // the same state.
        ticks.push_back({item->text(kColumnExtension), item->checkState(kColumnType) == Qt::Checked});
    }
    const AssociationResult result = ApplyAssociations(places_, ticks);
    // Refilled after writing, so the ticks and the original column show the desktop's state, also
    // when writing failed.
    FillAssociations();
    return result;
}

} // namespace vex
