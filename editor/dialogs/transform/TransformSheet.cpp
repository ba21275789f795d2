/*
 * Runs the modal transform dialog. The constructor makes one page per TransformPageIndex through
 * MakeTransformPage, puts the pages in tabs beside a CTransformPreview of the source, and wires up
 * the buttons. A slider move on any page marks the sheet changed and enables Apply; moves on the
 * shown page, and tab switches, refresh the preview with that page's request. ApplyChanges hands
 * the active page's index and request to the apply function once per change, then disables Apply
 * until the next move.
 */
#include "editor/dialogs/transform/TransformSheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/dialogs/transform/MakeTransformPage.h"
#include "editor/dialogs/transform/TransformPage.h"

namespace vex {
namespace {

// Side of the square preview area, in pixels.
constexpr int kPreviewSide = 192;

} // namespace

QSize CTransformSheet::PreviewArea() { return QSize(kPreviewSide, kPreviewSide); }

CTransformSheet::CTransformSheet(const Raster& source, int initialPage, ApplyFunction apply, QWidget* parent)
    : QDialog(parent), applyFunction_(std::move(apply))
{
    setWindowTitle(QStringLiteral("Color Transformation"));
    // The preview holds its own shared copy of the source, so the caller's raster need not outlive
    // the dialog.
    preview_ = new CTransformPreview(source, PreviewArea(), this);
    tabs_ = new QTabWidget(this);
    for (int i = 0; i < kTransformPageCount; ++i) {
        // pages_[i] becomes tab i, so a tab index picks its page directly.
        pages_[size_t(i)] = MakeTransformPage(i, tabs_);
        tabs_->addTab(pages_[size_t(i)], QString::fromUtf8(kTransformPages[size_t(i)].title));
        connect(pages_[size_t(i)], &CTransformPage::Moved, this, &CTransformSheet::SliderMoved);
    }
    // An out-of-range page, such as -1 or 4, opens the first tab instead.
    tabs_->setCurrentIndex(initialPage >= 0 && initialPage < kTransformPageCount ? initialPage : 0);
    // Connected after the first setCurrentIndex, so that choice does not call PageActivated; the
    // constructor calls it once at its end instead.
    connect(tabs_, &QTabWidget::currentChanged, this, &CTransformSheet::PageActivated);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    // OK applies before accepting, so the apply function still sees the active page; with nothing
    // changed, ApplyChanges does nothing.
    connect(ok_, &QPushButton::clicked, this, [this] {
        ApplyChanges();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &CTransformSheet::ApplyChanges);

    auto* top = new QHBoxLayout;
    top->addWidget(tabs_, 1);
    top->addWidget(preview_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // The dialog starts with something to apply: the starting values.
    changed_ = true;
    apply_->setEnabled(true);
    // Fills the opening page's texts and starts the first preview.
    PageActivated();
}

// The current index is always one of the added tabs, since every page gets a tab.
CTransformPage* CTransformSheet::ActivePage() const { return pages_[size_t(tabs_->currentIndex())]; }

void CTransformSheet::PageActivated()
{
    CTransformPage* page = ActivePage();
    page->ShowValues();
    preview_->Refresh(page->Request());
}

void CTransformSheet::SliderMoved()
{
    // A move on any page counts as a change, although Apply sends only the active page.
    changed_ = true;
    apply_->setEnabled(true);
    // Sliders of a page not shown move only under a test's hand; the
    // preview follows the page that is shown.
    if (sender() == ActivePage()) preview_->Refresh(ActivePage()->Request());
}

void CTransformSheet::ApplyChanges()
{
    // Returns without calling unless a move, or the start, left something unapplied; a missing
    // apply function still clears the change.
    if (!changed_) return;
    const CTransformPage* page = ActivePage();
    if (applyFunction_) applyFunction_(page->Index(), page->Request());
    changed_ = false;
    apply_->setEnabled(false);
}

} // namespace vex
