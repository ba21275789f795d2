#pragma once
// The modal "Color Transformation" dialog: the threshold, gamma, hue and
// saturation, and red-green-blue pages in tabs, with a preview of the
// source frame beside them. "Apply" hands the active page's values to the
// editor (enabled at the start, so OK right away applies the starting
// values, and again after every slider move); "OK" applies when something
// is left to apply and closes; "Cancel" closes. The source frame is a copy:
// nothing the dialog does changes the editor's image except through Apply.

#include <array>
#include <functional>

#include <QDialog>

#include "editor/dialogs/transform/TransformPage.h"
#include "editor/dialogs/transform/TransformSheetPreview.h"

class QPushButton;
class QTabWidget;

namespace vex {

class CIconView;

class CTransformSheet : public QDialog {
    Q_OBJECT
public:
    // Receives the active page and its operation with the page's values.
    using ApplyFunction = std::function<void(int page, const TransformRequest& request)>;

    // The preview area's size.
    static QSize PreviewArea();

    CTransformSheet(const Raster& source, int initialPage, ApplyFunction apply, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    CTransformPage* Page(int index) const { return pages_[size_t(index)]; }
    CTransformPage* ActivePage() const;
    CTransformPreview* Preview() const { return preview_; }
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    bool IsChanged() const { return changed_; }

private:
    void PageActivated();
    void SliderMoved();
    void ApplyChanges();

    ApplyFunction applyFunction_;
    QTabWidget* tabs_ = nullptr;
    std::array<CTransformPage*, kTransformPageCount> pages_{};
    CTransformPreview* preview_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool changed_ = true;
};

// Opens the sheet on `page` for the editor's current frame and runs it
// modally; Apply and OK go through the editor's edit route. False, and no
// dialog, without an editor or without a current frame.
bool RunTransformSheet(CIconView* editor, int page);

} // namespace vex
