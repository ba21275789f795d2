/*
 * Builds the Properties sheet as three empty tab holders and fills a holder only when its tab
 * first becomes current, through MakePage. The dialog keeps the hooks and association places it
 * was given. Places go to the Association page when it is made; hooks go to Display and Misc when
 * OK applies them. accept() runs Apply on each page that was made, reports an association failure
 * through the set prompt or ShowPrompt, and closes either way.
 */
#include "shell/options/OptionsDialog.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/options/PropertiesAsc.h"

namespace vex {

COptionsDialog::COptionsDialog(QWidget* parent, OptionsHooks hooks, AssociationPlaces places)
    : QDialog(parent), hooks_(std::move(hooks)), places_(std::move(places))
{
    setWindowTitle(QStringLiteral("Properties"));
    auto* layout = new QVBoxLayout(this);
    sheet_ = new QTabWidget(this);
    // Empty holders until a page is first shown.
    for (const char* title : {"Misc", "Display", "Association"}) {
        auto* holder = new QWidget(sheet_);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        sheet_->addTab(holder, QString::fromLatin1(title));
    }
    layout->addWidget(sheet_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the tabs exist, so no change reaches MakePage while they are added; the
    // first tab is current without any change, which is why Misc is made by hand on the next line.
    connect(sheet_, &QTabWidget::currentChanged, this, &COptionsDialog::MakePage);
    MakePage(kPageMisc);
    resize(520, 440);
}

void COptionsDialog::MakePage(int page)
{
    QWidget* holder = sheet_->widget(page);
    // An index outside the three tabs has no holder and makes nothing.
    if (!holder) return;
    QWidget* made = nullptr;
    switch (page) {
    case kPageMisc:
        if (!misc_) made = misc_ = new CPropertiesMisc(holder);
        break;
    case kPageDisplay:
        if (!display_) made = display_ = new CPropertiesDisplay(holder);
        break;
    case kPageAssociation:
        if (!asc_) made = asc_ = new CPropertiesAsc(places_, holder);
        break;
    default: break;
    }
    // Only a page created in this call is added, so showing a tab again never adds a second copy
    // to its holder.
    if (made) holder->layout()->addWidget(made);
}

void COptionsDialog::ShowPage(int page)
{
    MakePage(page);
    sheet_->setCurrentIndex(page);
}

void COptionsDialog::accept()
{
    if (display_) display_->Apply(hooks_);
    if (misc_) misc_->Apply(hooks_);
    if (asc_) {
        const AssociationResult result = asc_->Apply();
        if (!result.ok) {
            const PromptRequest request{
                QStringLiteral("The file associations could not be changed.\n\n%1").arg(result.error),
                QStringLiteral("Association"), QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
            // The dialog still closes after the failure is shown.
            if (prompt_) prompt_(request);
            else ShowPrompt(this, request);
        }
    }
    QDialog::accept();
}

} // namespace vex
