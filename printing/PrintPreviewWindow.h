#pragma once
// The print preview window: the page view with its buttons (print, paging,
// pages shown, zoom) and the landscape switch.

#include <memory>

#include <QDialog>
#include <QList>

#include "platform/Prompt.h"
#include "printing/MultiPagePreviewView.h"
#include "printing/PrintDocument.h"

class QAction;
class QCheckBox;
class QPrinter;
class QToolButton;

namespace vex {

class CPrintScaleBox;

class CPrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum Button { Print, First, Previous, Next, Last, Pages, OnePage, ZoomIn, ZoomOut, Close, ButtonCount };

    CPrintPreviewWindow(std::unique_ptr<PrintDocument> document, QPrinter& printer, QWidget* parent = nullptr);
    ~CPrintPreviewWindow() override;

    CMultiPagePreviewView* View() const { return view_; }
    QAction* Action(Button button) const { return actions_[button]; }
    // The entries of the pages menu, one per grid size.
    QList<QAction*> PageChoices() const;
    QCheckBox* LandscapeBox() const { return landscape_; }
    // How large a picture pixel prints; a change is stored and lays the pages out again.
    CPrintScaleBox* ScaleBox() const { return scaleBox_; }
    // The print button was pressed: the caller prints after the window closed.
    bool PrintRequested() const { return printRequested_; }
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }

    // The pages shown, as stored between runs.
    static int StoredPagesShown();

private:
    void ChoosePages(int pages);
    void ToggleLandscape(bool on);
    void ChooseScale();
    void LayAgain();
    void Refresh();

    std::unique_ptr<PrintDocument> document_;
    QPrinter& printer_;
    CMultiPagePreviewView* view_;
    QAction* actions_[ButtonCount] = {};
    QToolButton* pagesButton_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    CPrintScaleBox* scaleBox_ = nullptr;
    bool printRequested_ = false;
    PromptFunction prompt_;
};

} // namespace vex
