#pragma once
// The "Association" page: one ticked row per offered extension while its
// type opens with the program, with the type's previous opener beside it.
// Rows that share a MIME type tick and untick together, since the desktop
// can only give the type as a whole.

#include <vector>

#include <QWidget>

#include "shell/options/Associations.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vex {

class CPropertiesAsc : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesAsc(const AssociationPlaces& places, QWidget* parent = nullptr);

    // Builds the list again from the desktop's current defaults (also the
    // Refresh button).
    void FillAssociations();
    // "Select all": every row ticked.
    void SelectAll();
    // Ticks or unticks row `row` as a click would (its type's rows follow).
    void SetTicked(int row, bool ticked);
    // Writes the ticks to the desktop's defaults.
    AssociationResult Apply();

    QTreeWidget* List() const { return list_; }
    QPushButton* SelectAllButton() const { return selectAll_; }
    QPushButton* RefreshButton() const { return refresh_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RowTicked(QTreeWidgetItem* item, int column);
    void SetColumnWidths();

    AssociationPlaces places_;
    QTreeWidget* list_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* refresh_ = nullptr;
    bool syncing_ = false;
};

} // namespace vex
