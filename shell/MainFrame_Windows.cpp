// The child windows as the frame shows them: the titles, the Window menu's
// list of windows, cascade, tile and arrange, and the size a maximised
// window gets when it is restored.

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include "browser/ShellTreeView.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "shell/MainFrame.h"

namespace vex {
namespace {

const QString kAppTitle = QStringLiteral("Vexmira");
// Below this a restored window is too small to browse and edit in.
constexpr int kUsableWidth = 480;
constexpr int kUsableHeight = 360;
// Restored windows step down and right by this much each.
constexpr int kCascadeStep = 24;

} // namespace

QString ChildCaption(CChildFrame* child)
{
    if (!child) return QString();
    CIconView* editor = child->GetEditor();
    if (editor->GetPathName() || editor->GetImage().GetFrameCount() > 0) return child->windowTitle();
    const QString folder = child->CurrentFolder();
    return folder.isEmpty() ? child->windowTitle() : folder;
}

QMdiSubWindow* CMainFrame::ActiveSubWindow() const
{
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (!sub && lastActive_ && mdi_->subWindowList().contains(lastActive_.data())) sub = lastActive_;
    return sub;
}

QString CMainFrame::FrameTitle() const
{
    QMdiSubWindow* sub = ActiveSubWindow();
    const QString caption = sub ? ChildCaption(qobject_cast<CChildFrame*>(sub->widget())) : QString();
    if (caption.isEmpty()) return kAppTitle;
    return sub->isMaximized() ? QStringLiteral("%1 - [%2]").arg(kAppTitle, caption)
                              : QStringLiteral("%1 - %2").arg(kAppTitle, caption);
}

void CMainFrame::ScheduleTitles()
{
    if (titleTimer_) titleTimer_->start();
}

void CMainFrame::UpdateTitles()
{
    if (!titleTimer_) return;
    titleTimer_->stop();
    // The sub-windows carry the captions themselves: left to the area, a
    // window maximised before the frame showed kept its first title in the
    // frame's title bar.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        const QString caption = ChildCaption(qobject_cast<CChildFrame*>(sub->widget()));
        if (!caption.isEmpty() && sub->windowTitle() != caption) sub->setWindowTitle(caption);
    }
    const QString title = FrameTitle();
    if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The area writes its own idea of the title into the frame; ours follows.
    if (event->type() == QEvent::WindowTitleChange && titleTimer_ && windowTitle() != FrameTitle())
        ScheduleTitles();
}

void CMainFrame::WatchChild(QMdiSubWindow* sub, CChildFrame* child)
{
    const auto later = [this] { ScheduleTitles(); };
    connect(child, &QWidget::windowTitleChanged, this, later);
    if (CMyShellTreeView* tree = child->FolderTree()) connect(tree, &CMyShellTreeView::folderChanged, this, later);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
                ChildStateChanged(sub, before, now);
                ScheduleTitles();
            });
    connect(sub, &QObject::destroyed, this, later);
}

void CMainFrame::ChildStateChanged(QMdiSubWindow* sub, Qt::WindowStates before, Qt::WindowStates now)
{
    const Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
    if (!(before & sized) || (now & sized)) return;
    // A window that was maximised from the start has no normal size of its
    // own; restored, it would come back as a sliver.
    const QSize area = mdi_->viewport()->size();
    const int usableW = std::min(kUsableWidth, area.width());
    const int usableH = std::min(kUsableHeight, area.height());
    if (sub->width() >= usableW && sub->height() >= usableH) return;
    const QSize size(std::max(area.width() * 3 / 4, usableW), std::max(area.height() * 3 / 4, usableH));
    const int step = int(mdi_->subWindowList().indexOf(sub)) * kCascadeStep;
    const int x = std::max(0, std::min(step, area.width() - size.width()));
    const int y = std::max(0, std::min(step, area.height() - size.height()));
    sub->setGeometry(x, y, size.width(), size.height());
}

void CMainFrame::Cascade()
{
    // Each window a step lower and further right, all as large as the steps
    // leave room for, the active one in front; minimised ones stay so.
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isMinimized()) subs << sub;
    if (subs.isEmpty()) return;
    const QSize area = mdi_->viewport()->size();
    const int steps = int(subs.size()) - 1;
    const int w = std::max(area.width() - steps * kCascadeStep, std::min(kUsableWidth, area.width()));
    const int h = std::max(area.height() - steps * kCascadeStep, std::min(kUsableHeight, area.height()));
    for (qsizetype i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        if (sub->isMaximized()) sub->showNormal();
        const int step = int(i) * kCascadeStep;
        sub->setGeometry(std::min(step, area.width() - w), std::min(step, area.height() - h), w, h);
        sub->raise();
    }
}

void CMainFrame::ArrangeIcons()
{
    const int areaW = mdi_->viewport()->width();
    int x = 0;
    int bottom = mdi_->viewport()->height();
    int rowHeight = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > areaW) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void CMainFrame::FillWindowMenu()
{
    for (QAction* item : windowItems_) delete item;
    windowItems_.clear();
    delete windowSeparator_;
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    if (subs.isEmpty()) return;
    UpdateTitles();
    windowSeparator_ = windowMenu_->addSeparator();
    QMdiSubWindow* active = ActiveSubWindow();
    for (qsizetype i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        // The first nine are numbered with a key, as in every such menu;
        // "&" in a name is shown, not taken as one.
        QString caption = sub->windowTitle();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(caption);
        QAction* item = windowMenu_->addAction(text);
        item->setCheckable(true);
        item->setChecked(sub == active);
        connect(item, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (!sub) return;
            mdi_->setActiveSubWindow(sub);
            sub->widget()->setFocus(Qt::OtherFocusReason);
        });
        windowItems_ << item;
    }
}

} // namespace vex
