// The preview window: its buttons, the pages menu and the landscape switch
// around the multi-page view.

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QMenu>
#include <QPageLayout>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "printing/PrintPreviewWindow.h"
#include "printing/PrintScaleBox.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// The framework's own profile keeps the number of preview pages.
constexpr const char* kPreviewSection = "Vexmira\\Settings";
// StoredPagesShown reads and ChoosePages writes the count of pages the preview shows under this
// name.
constexpr const char* kPreviewPagesName = "PreviewPages";

// One entry of the Pages menu: the count of pages the view shows and the menu text.
struct PageChoice {
    int pages;
    const char* text;
};
// The counts are those GridForPages gives a grid for.
constexpr PageChoice kPageChoices[] = {
    {1, "1 Page"}, {2, "2 pages"}, {3, "3 Pages"}, {4, "4 pages"}, {6, "6 pages"}, {9, "9 pages"},
};

QIcon ButtonIcon(const char* themeName, const char* ownFile)
{
    // The desktop theme's icon is used when it has one; otherwise the bundled SVG, or no icon when
    // ownFile is null.
    const QIcon own = ownFile ? QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(ownFile))) : QIcon();
    return QIcon::fromTheme(QLatin1String(themeName), own);
}

} // namespace

int CPrintPreviewWindow::StoredPagesShown()
{
    uint32_t pages = 2;
    GetSettingInt(kPreviewSection, kPreviewPagesName, pages);
    // A stored count that is none of the choices, such as 5, falls back to 2 pages.
    for (const PageChoice& c : kPageChoices)
        if (uint32_t(c.pages) == pages) return c.pages;
    return 2;
}

// The window owns the document but only refers to the printer, so an orientation changed here
// stays on the shared printer.
CPrintPreviewWindow::CPrintPreviewWindow(std::unique_ptr<PrintDocument> document, QPrinter& printer,
                                         QWidget* parent)
    : QDialog(parent), document_(std::move(document)), printer_(printer), view_(new CMultiPagePreviewView(this))
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto add = [this, bar](Button b, const QString& text, const QIcon& icon, auto slot) {
        // Each action is kept under its Button so that Refresh can enable it.
        actions_[b] = bar->addAction(icon, text);
        connect(actions_[b], &QAction::triggered, this, slot);
    };
    // Print only marks the request and closes the dialog with accept; nothing is printed here.
    add(Print, QStringLiteral("&Print..."), ButtonIcon("document-print", "document-print"), [this] {
        printRequested_ = true;
        accept();
    });
    bar->addSeparator();
    add(First, QStringLiteral("First"), ButtonIcon("go-first", "media-skip-backward"), [this] { view_->ShowFirst(); });
    add(Previous, QStringLiteral("Prev"), ButtonIcon("go-previous", nullptr), [this] { view_->PreviousPage(); });
    add(Next, QStringLiteral("Next"), ButtonIcon("go-next", nullptr), [this] { view_->NextPage(); });
    add(Last, QStringLiteral("Last"), ButtonIcon("go-last", "media-skip-forward"), [this] { view_->ShowLast(); });
    bar->addSeparator();

    auto* menu = new QMenu(this);
    for (const PageChoice& c : kPageChoices) {
        QAction* a = menu->addAction(QLatin1String(c.text));
        a->setData(c.pages);
        // Each menu action captures its own count.
        connect(a, &QAction::triggered, this, [this, pages = c.pages] { ChoosePages(pages); });
    }
    actions_[Pages] = new QAction(QStringLiteral("Pages"), this);
    actions_[Pages]->setMenu(menu);
    pagesButton_ = new QToolButton(bar);
    pagesButton_->setDefaultAction(actions_[Pages]);
    // A click on the Pages button opens its menu at once.
    pagesButton_->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(pagesButton_);
    // One Page goes through ChoosePages like the menu, so it is stored as well.
    add(OnePage, QStringLiteral("One Page"), QIcon(), [this] { ChoosePages(1); });
    add(ZoomIn, QStringLiteral("Zoom In"), ButtonIcon("zoom-in", "zoom-in"), [this] { view_->ZoomIn(); });
    add(ZoomOut, QStringLiteral("Zoom Out"), ButtonIcon("zoom-out", "zoom-out"), [this] { view_->ZoomOut(); });
    bar->addSeparator();
    landscape_ = new QCheckBox(QStringLiteral("Landscape"), bar);
    // The box starts from the printer's current orientation.
    landscape_->setChecked(printer_.pageLayout().orientation() == QPageLayout::Landscape);
    bar->addWidget(landscape_);
    connect(landscape_, &QCheckBox::toggled, this, &CPrintPreviewWindow::ToggleLandscape);
    bar->addSeparator();
    scaleBox_ = new CPrintScaleBox(bar);
    // The box starts at the document's scale, and each change lays the pages again through
    // ChooseScale.
    scaleBox_->SetScale(document_->Scale());
    bar->addWidget(scaleBox_);
    connect(scaleBox_, &CPrintScaleBox::ScaleChanged, this, &CPrintPreviewWindow::ChooseScale);
    bar->addSeparator();
    add(Close, QStringLiteral("&Close"), QIcon(), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);
    // Each change in the view updates the buttons and the menu checks.
    connect(view_, &CMultiPagePreviewView::StateChanged, this, &CPrintPreviewWindow::Refresh);

    // The view gets the document and the paper first; the stored page count is applied after it.
    view_->SetDocument(document_.get(), PaperOf(printer_));
    view_->SetPagesShown(StoredPagesShown());
    resize(parent ? parent->window()->size() : QSize(1000, 760));
    // The buttons are set once here to match the first state.
    Refresh();
}

CPrintPreviewWindow::~CPrintPreviewWindow() = default;

QList<QAction*> CPrintPreviewWindow::PageChoices() const { return actions_[Pages]->menu()->actions(); }

void CPrintPreviewWindow::ChoosePages(int pages)
{
    view_->SetPagesShown(pages);
    // The value stored is read back from the view, so it is the count the view actually took.
    SetSettingInt(kPreviewSection, kPreviewPagesName, uint32_t(view_->PagesShown()));
}

void CPrintPreviewWindow::ToggleLandscape(bool on)
{
    const QPageLayout::Orientation wanted = on ? QPageLayout::Landscape : QPageLayout::Portrait;
    // A printer that refuses the orientation keeps its own; the box follows it.
    if (!printer_.setPageOrientation(wanted) || printer_.pageLayout().orientation() != wanted) {
        // Blocking the box's signals keeps this setChecked from calling ToggleLandscape again.
        const QSignalBlocker quiet(landscape_);
        landscape_->setChecked(printer_.pageLayout().orientation() == QPageLayout::Landscape);
        return;
    }
    // The pages are cut again for the turned paper and the preview starts over.
    LayAgain();
}

void CPrintPreviewWindow::ChooseScale()
{
    const PrintScale scale = scaleBox_->Scale();
    // The scale is stored first, so the next print or preview starts with it.
    StorePrintScale(scale);
    document_->SetScale(scale);
    LayAgain();
}

void CPrintPreviewWindow::LayAgain()
{
    const PrintLayout& layout = document_->Lay(printer_.width(), printer_.height(), printer_.resolution());
    // When the layout cannot be printed a warning is shown, yet the view still gets the document,
    // whose layout then has no pages.
    if (auto problem = PrintLayoutProblem(layout)) {
        const PromptRequest request{*problem, QStringLiteral("Print Preview"), QMessageBox::Warning, QMessageBox::Ok,
                                    QMessageBox::NoButton};
        // A prompt_ callback, when set, takes the message in place of ShowPrompt.
        prompt_ ? prompt_(request) : ShowPrompt(this, request);
    }
    // The page count is read before SetDocument and applied again after it, so the chosen grid
    // stays for the new layout.
    const int pages = view_->PagesShown();
    view_->SetDocument(document_.get(), PaperOf(printer_));
    view_->SetPagesShown(pages);
}

void CPrintPreviewWindow::Refresh()
{
    actions_[First]->setEnabled(view_->CanShowFirst());
    // Previous shares First's condition and Next shares Last's.
    actions_[Previous]->setEnabled(view_->CanShowFirst());
    actions_[Last]->setEnabled(view_->CanShowLast());
    actions_[Next]->setEnabled(view_->CanShowLast());
    actions_[ZoomIn]->setEnabled(view_->CanZoomIn());
    actions_[ZoomOut]->setEnabled(view_->CanZoomOut());
    // A layout with a problem has no pages, so Print stays disabled.
    actions_[Print]->setEnabled(view_->PageCount() > 0);
    for (QAction* a : PageChoices()) {
        a->setCheckable(true);
        // Only the menu entry whose count the view shows carries the check mark.
        a->setChecked(a->data().toInt() == view_->PagesShown());
    }
}

} // namespace vex
