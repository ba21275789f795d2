#include "window/ChildFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QSplitter>

#include "browser/MultiImageView.h"
#include "browser/ShellIconListView.h"
#include "browser/ShellTreeView.h"
#include "window/BrowserPanes.h"
#include "editing/recovery/RecoveryWriter.h"
#include "editor/IconView.h"
#include "editor/RulerSplitter.h"
#include "editor/views/SizeStrip.h"
#include "editor/pages/GeneralInfoBar.h"
#include "platform/Settings.h"

namespace vex {
namespace {

QSplitter* MakeSplitter(Qt::Orientation orientation, QWidget* parent)
{
    auto* s = new QSplitter(orientation, parent);
    s->setChildrenCollapsible(false);
    return s;
}

QWidget* WithMinimum(QWidget* w)
{
    w->setMinimumSize(kMinPaneSize, kMinPaneSize);
    return w;
}

int StoredOr(const char* name, int fallback)
{
    uint32_t value = uint32_t(fallback);
    if (!GetSettingInt(kSectionSplitters, name, value) || value > uint32_t(INT32_MAX)) return fallback;
    return int(value);
}

} // namespace

SplitterSizes DefaultSplitterSizes(int w, int h)
{
    SplitterSizes s;
    s.basic0 = w / 5;
    s.basic1 = 4 * (w / 5);
    s.basicLR0 = 3 * (4 * (w / 5) / 5);
    s.basicLR1 = 2 * (4 * (w / 5) / 5);
    s.basicTB0 = h / 2;
    s.basicTB1 = 2 * (h / 2);
    return s;
}

CChildFrame::CChildFrame(QWidget* parent) : QWidget(parent), document_(std::make_shared<ImageDocument>())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    outer_ = MakeSplitter(Qt::Horizontal, this);
    QWidget* tree = CreateFolderTreePane(outer_);
    outer_->addWidget(WithMinimum(tree));
    right_ = MakeSplitter(Qt::Vertical, outer_);
    outer_->addWidget(WithMinimum(right_));
    QWidget* list = CreateFileListPane(right_);
    right_->addWidget(WithMinimum(list));
    lower_ = MakeSplitter(Qt::Horizontal, right_);
    right_->addWidget(WithMinimum(lower_));
    // The editor with its rulers, and the size strip beside it in a
    // splitter of their own: the stored pane sizes stay as they were.
    auto* editorSplit = MakeSplitter(Qt::Horizontal, lower_);
    editorSplit->setObjectName(QStringLiteral("editorAndSizes"));
    rulers_ = new CRulerSplitter(editorSplit, document_);
    editorSplit->addWidget(WithMinimum(rulers_));
    auto* sizeScroll = new QScrollArea(editorSplit);
    sizeStrip_ = new CSizeStrip(sizeScroll);
    sizeScroll->setWidget(sizeStrip_);
    sizeScroll->setMinimumWidth(40);
    editorSplit->addWidget(sizeScroll);
    editorSplit->setStretchFactor(0, 1);
    editorSplit->setStretchFactor(1, 0);
    editorSplit->setSizes({400, 130});
    lower_->addWidget(WithMinimum(editorSplit));
    QWidget* strip = CreateFrameStripPane(lower_);
    lower_->addWidget(WithMinimum(strip));
    tree_ = qobject_cast<CMyShellTreeView*>(tree);
    list_ = qobject_cast<CMyShellIconListView*>(list);
    strip_ = qobject_cast<CMultiImageView*>(strip);
    layout->addWidget(outer_);
    // The tree and the editor column start at half the width each.
    outer_->setSizes({1, 1});
    editor_ = rulers_->Editor();
    // The size strip rebuilds from the document; the frame outlined is the
    // one the editor shows, chosen before the document tells its views.
    sizeStrip_->SetDocument(document_);
    connect(editor_, &CIconView::CurrentFrameChanged, sizeStrip_, &CSizeStrip::SetCurrentFrame);
    connect(document_.get(), &ImageDocument::Changed, sizeStrip_, [this](int frame) {
        if (frame < 0) sizeStrip_->SetCurrentFrame(editor_->GetCurrentFrame());
    });
    connect(sizeStrip_, &CSizeStrip::FrameChosen, editor_, &CIconView::SelectFrame);
    connect(editor_, &CIconView::LoadFinished, this, &CChildFrame::ImageOpened);
    editor_->SetPasteFolderSource([this] { return CurrentFolder(); });
    rulers_->ShowRulers(false, true);
    editor_->setFocus(Qt::OtherFocusReason);
    connect(document_.get(), &ImageDocument::TitleChanged, this, &QWidget::setWindowTitle);
    editor_->UpdateTitle();
    setWindowTitle(editor_->GetTitle());
    // The save-changes question saves an image without a file of its own
    // through Save As, and lets it go only once it is written.
    editor_->SetSaveHandlers(nullptr, [this] {
        int code = -1;
        SaveAs(&code);
        return code == kSaved;
    });
    connect(editor_, &CIconView::FileSaved, this, &CChildFrame::OnFileSaved);
    WireBrowser();
    StartRecovery();
}

CChildFrame::~CChildFrame()
{
    // The copy's writer ends before the image it follows.
    delete recovery_;
    recovery_ = nullptr;
    // The panes join their threads here, while every object their signals
    // reach still exists.
    editor_->History().onRefreshFile = nullptr;
    delete list_;
    delete strip_;
    delete tree_;
}

void CChildFrame::RestoreSplitterSizes()
{
    const SplitterSizes d = DefaultSplitterSizes(width(), height());
    outer_->setSizes({StoredOr("basic.0.cx", d.basic0), StoredOr("basic.1.cx", d.basic1)});
    lower_->setSizes({StoredOr("basicLR.0.cx", d.basicLR0), StoredOr("basicLR.1.cx", d.basicLR1)});
    right_->setSizes({StoredOr("basicTB.0.cy", d.basicTB0), StoredOr("basicTB.1.cy", d.basicTB1)});
}

SplitterSizes CChildFrame::CurrentSplitterSizes() const
{
    const QList<int> o = outer_->sizes(), l = lower_->sizes(), r = right_->sizes();
    SplitterSizes s;
    s.basic0 = o.value(0);
    s.basic1 = o.value(1);
    s.basicLR0 = l.value(0);
    s.basicLR1 = l.value(1);
    s.basicTB0 = r.value(0);
    s.basicTB1 = r.value(1);
    return s;
}

void CChildFrame::SaveSplitterSizes()
{
    const SplitterSizes s = CurrentSplitterSizes();
    SetSettingInt(kSectionSplitters, "basic.0.cx", uint32_t(s.basic0));
    SetSettingInt(kSectionSplitters, "basic.1.cx", uint32_t(s.basic1));
    SetSettingInt(kSectionSplitters, "basicLR.0.cx", uint32_t(s.basicLR0));
    SetSettingInt(kSectionSplitters, "basicLR.1.cx", uint32_t(s.basicLR1));
    SetSettingInt(kSectionSplitters, "basicTB.0.cy", uint32_t(s.basicTB0));
    SetSettingInt(kSectionSplitters, "basicTB.1.cy", uint32_t(s.basicTB1));
}

void CChildFrame::NavigateTo(const QString& folder, const QString& fileName, bool loadFile)
{
    folder_ = folder;
    // A named file opens at once; the list selects its tile when it is made.
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    const bool held = editor_->GetPathName() && QDir::cleanPath(*editor_->GetPathName()) == path;
    if (!fileName.isEmpty() && (loadFile || !held)) OpenImage(path, 0);
    ShowInBrowser(folder, fileName);
}

QString CChildFrame::CurrentFolder() const
{
    // The tree's path ends with "/"; only the root keeps it.
    QString folder = tree_ ? tree_->CurrentFolder() : QString();
    if (folder.isEmpty()) return folder_;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

QString CChildFrame::CurrentFileName() const
{
    const auto& path = editor_->GetPathName();
    return path ? QFileInfo(*path).fileName() : QString();
}

bool CChildFrame::OpenImage(const QString& path, int index)
{
    openRequest_.emplace(path, index);
    const bool loaded = editor_->SetImage(path, nullptr, index);
    // Kept the old image: the sheet is built again all the same.
    if (openRequest_ && !editor_->IsLoading()) ImageOpened(path);
    return loaded;
}

void CChildFrame::ImageOpened(const QString& path)
{
    if (!openRequest_ || openRequest_->first != path) return;
    const int index = openRequest_->second;
    openRequest_.reset();
    // A file that did not read, or read in part, says so and why, in a box
    // that does not hold up the window (a path remembered from the last
    // session may have gone).
    const QString& problem = document_->LoadProblem();
    if (!problem.isEmpty() && editor_->GetPathName() == path) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Cannot open the file"), problem,
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("openProblem"));
        box->open();
    }
    // The sheet describes the active window's image; a window in the
    // background leaves it alone.
    if (infoBar_ && infoBar_->ActiveEditor() == editor_) infoBar_->Rebuild(editor_->GetPathName(), index);
}

void CChildFrame::SetInfoBar(CGeneralInfoBar* bar)
{
    infoBar_ = bar;
    // The editor draws with the colours and styles of the bar's pages.
    editor_->SetToolSettings(bar ? &bar->Settings() : nullptr);
}

CGeneralInfoBar* CChildFrame::InfoBar() const { return infoBar_; }

CIconView* CChildFrame::GetEditor() { return editor_; }

bool CChildFrame::ConfirmSaveChanges() { return editor_->ConfirmSaveChanges(); }

void CChildFrame::OnActivate()
{
    editor_->SetHistoryLimit(GetMaxUndo());
    editor_->RebuildEraserCursor();
    editor_->UpdateTitle();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!ConfirmSaveChanges()) {
        event->ignore();
        return;
    }
    editor_->StopWorkers();
    editor_->PauseAnimation();
    event->accept();
}

} // namespace vex
