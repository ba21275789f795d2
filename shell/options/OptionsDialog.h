#pragma once
// The options dialog "Properties": a sheet of the pages "Misc", "Display"
// and "Association" over the dialog's client area, with OK and Cancel. A
// page is made the first time it is shown; OK applies every page that was
// made (Display, then Misc, then Association), so a page never opened
// changes nothing.

#include <QDialog>

#include "platform/Prompt.h"
#include "shell/options/Associations.h"
#include "shell/options/PropertiesDisplay.h"
#include "shell/options/PropertiesMisc.h"

class QTabWidget;

namespace vex {

class CPropertiesAsc;

class COptionsDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { kPageMisc = 0, kPageDisplay = 1, kPageAssociation = 2 };

    COptionsDialog(QWidget* parent, OptionsHooks hooks, AssociationPlaces places = DefaultAssociationPlaces());

    // Brings page `page` to the front, making it when it does not exist yet.
    void ShowPage(int page);
    // The pages made so far; none for a page never shown.
    CPropertiesMisc* MiscPage() const { return misc_; }
    CPropertiesDisplay* DisplayPage() const { return display_; }
    CPropertiesAsc* AssociationPage() const { return asc_; }
    QTabWidget* Sheet() const { return sheet_; }

    // The box that tells why the associations could not be changed.
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }

    // OK: applies the pages, then closes.
    void accept() override;

private:
    void MakePage(int page);

    OptionsHooks hooks_;
    AssociationPlaces places_;
    PromptFunction prompt_;
    QTabWidget* sheet_ = nullptr;
    CPropertiesMisc* misc_ = nullptr;
    CPropertiesDisplay* display_ = nullptr;
    CPropertiesAsc* asc_ = nullptr;
};

} // namespace vex
