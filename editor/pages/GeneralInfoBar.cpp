#include "editor/pages/GeneralInfoBar.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/InfoPage.h"
#include "editor/pages/ToolBarSheet.h"
#include "platform/Settings.h"

namespace vex {

CGeneralInfoBar::CGeneralInfoBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeneralInfoBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    settings_ = new CToolSettings(this);
    settings_->LoadStored();
}

CGeneralInfoBar::~CGeneralInfoBar()
{
    for (auto& c : watch_) disconnect(c);
    // The pages write their settings back as they go: every sheet (one may
    // still wait for its deferred deletion) goes before the settings do.
    for (CToolBarSheet* sheet : findChildren<CToolBarSheet*>(Qt::FindDirectChildrenOnly)) delete sheet;
    sheet_ = nullptr;
}

void CGeneralInfoBar::SetActiveChild(PaneSource source)
{
    activeChild_ = std::move(source);
    ActiveChildChanged();
}

QIcon CGeneralInfoBar::CommandIcon(int id) const { return icons_ ? icons_(id) : QIcon(); }

void CGeneralInfoBar::SetBarWindow(QWidget* window)
{
    if (barWindow_ != this) barWindow_->removeEventFilter(this);
    barWindow_ = window ? window : this;
    if (barWindow_ != this) barWindow_->installEventFilter(this);
}

bool CGeneralInfoBar::eventFilter(QObject* watched, QEvent* event)
{
    // The close box hides the bar; it is no longer shown by default.
    if (watched == barWindow_ && event->type() == QEvent::Close)
        SetDisplayStyle(GetDisplayStyle() & ~kStyleShowToolbar);
    return QWidget::eventFilter(watched, event);
}

bool CGeneralInfoBar::IsSheetVisible() const { return sheet_ && !barWindow_->isHidden(); }

void CGeneralInfoBar::ShowBar(bool show)
{
    barWindow_->setVisible(show);
    const uint32_t style = GetDisplayStyle();
    SetDisplayStyle(show ? style | kStyleShowToolbar : style & ~kStyleShowToolbar);
}

void CGeneralInfoBar::Update(const std::optional<QString>& path, int frameIndex, int pageIndex)
{
    path_.reset();
    if (path && !path->isEmpty()) path_ = *path;
    frameIndex_ = frameIndex;
    pageIndex_ = pageIndex;
    if (sheet_) {
        sheet_->InfoPage()->SetSource(path_, frameIndex_);
        RefreshAllPages();
    } else {
        Build();
    }
    sheet_->ShowSlot(pageIndex_);
}

void CGeneralInfoBar::Build()
{
    sheet_ = new CToolBarSheet(*this, *settings_, this);
    layout()->addWidget(sheet_);
    sheet_->InfoPage()->SetSource(path_, frameIndex_);
    WatchEditor(ActiveEditor());
    RefreshAllPages();
}

void CGeneralInfoBar::Rebuild(const std::optional<QString>& path, int frameIndex)
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    SaveState();
    if (sheet_) {
        // Deleted once control is back in the event loop: a page's own
        // signal may have led here.
        layout()->removeWidget(sheet_);
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
    Update(path, frameIndex, StoredPageIndex());
    if (focus && !sheet_->isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
}

void CGeneralInfoBar::RefreshAllPages()
{
    if (sheet_) sheet_->RefreshAll();
}

bool CGeneralInfoBar::ShowPalettePage() { return sheet_ && sheet_->ShowSlot(kSlotPalette); }

void CGeneralInfoBar::SaveState()
{
    const QPoint at = barWindow_->pos();
    SetSettingInt(kSectionDisplay, "toolbar.l", uint32_t(at.x()));
    SetSettingInt(kSectionDisplay, "toolbar.t", uint32_t(at.y()));
    // Without a sheet no page was in front: the stored one stays.
    if (sheet_) SetSettingInt(kSectionDisplay, "toolbar.p", uint32_t(sheet_->FrontSlot()));
    settings_->StoreColours();
    settings_->StoreTextOptions();
}

int CGeneralInfoBar::StoredPageIndex()
{
    uint32_t page = 0;
    GetSettingInt(kSectionDisplay, "toolbar.p", page);
    return page < uint32_t(kSlotCount) ? int(page) : 0;
}

CIconView* CGeneralInfoBar::ActiveEditor() const { return activeChild_ ? activeChild_().editor : nullptr; }

void CGeneralInfoBar::ActiveChildChanged()
{
    WatchEditor(ActiveEditor());
    RefreshAllPages();
}

void CGeneralInfoBar::WatchEditor(CIconView* editor)
{
    if (editor == watched_ && editor) return;
    for (auto& c : watch_) disconnect(c);
    watched_ = editor;
    if (!editor) return;
    // Loads, edits and moves in the history reach the pages from the
    // document, after the editor chose the frame they describe.
    watch_[0] = connect(&editor->Document(), &ImageDocument::Changed, this, &CGeneralInfoBar::RefreshAllPages);
    // A playing animation moves on many times a second; the pages follow
    // the frame the user chose, not every tick.
    watch_[1] = connect(editor, &CIconView::CurrentFrameChanged, this, [this, editor] {
        if (!editor->IsPlaying()) RefreshAllPages();
    });
}

void CGeneralInfoBar::RunChildCommand(int id)
{
    if (CommandTarget* child = activeChild_ ? activeChild_().commands : nullptr) child->OnCommand(id);
}

bool CGeneralInfoBar::ChildCommandEnabled(int id) const
{
    CommandTarget* child = activeChild_ ? activeChild_().commands : nullptr;
    CommandState state;
    return child && child->OnUpdateCommand(id, state) && state.enabled;
}

} // namespace vex
