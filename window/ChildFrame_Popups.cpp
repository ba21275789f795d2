// The lists that drop down under the undo and redo buttons.

#include <QFocusEvent>
#include <QListWidget>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "resources/Commands.h"

namespace vex {
namespace {

// Closes itself as soon as it loses the keyboard focus.
class HistoryList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QListWidget::focusOutEvent(event);
        close();
    }
};

} // namespace

bool CChildFrame::OnDropDown(int id, QPoint below)
{
    // Only undo and redo have a list; they return true even when nothing is shown.
    if (id != kCmdUndo && id != kCmdRedo) return false;
    // A second click on the arrow closes the open list instead of opening another.
    if (historyPopup_) {
        historyPopup_->close();
        return true;
    }
    CIconView* e = GetEditor();
    if (!e) return true;
    // The popup deletes itself on close, which clears the QPointer, so the next click opens a
    // fresh list.
    auto* list = new HistoryList(this);
    list->setWindowFlags(Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setFrameShape(QFrame::Box);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    list->setFont(font);
    // Remembered so ChooseHistoryEntry knows which direction to step.
    historyIsUndo_ = id == kCmdUndo;
    const auto labels = historyIsUndo_ ? e->History().GetUndoLabels() : e->History().GetRedoLabels();
    for (const std::string& label : labels) list->addItem(QString::fromStdString(label));
    // Clicking row k runs k + 1 steps: row 2 undoes or redoes three edits.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { ChooseHistoryEntry(list->row(item)); });
    list->setGeometry(below.x(), below.y(), 125, 75);
    historyPopup_ = list;
    list->show();
    list->setFocus(Qt::PopupFocusReason);
    return true;
}

void CChildFrame::ChooseHistoryEntry(int k)
{
    const bool undo = historyIsUndo_;
    if (historyPopup_) historyPopup_->close();
    CIconView* e = GetEditor();
    // A row of -1 from an item not in the list does nothing.
    if (!e || k < 0) return;
    if (undo) e->Undo(k + 1);
    else e->Redo(k + 1);
}

} // namespace vex
