/*
 * Shows the Shear dialog and previews the sheared frame. Each amount has a number field and a
 * slider; typing, finishing an entry and releasing a slider all go through Set, which clamps the
 * amount, updates both widgets for that direction and asks the preview for a new picture with both
 * amounts and the background.
 */
#include "editor/dialogs/ShearDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/OperationParam.h"
#include "editor/dialogs/PromptingDialog.h"

namespace vex {
namespace {

constexpr int64_t kDialogShearLimit = 200;
constexpr int kTickEvery = 20;

} // namespace

int32_t CShearDialog::Limit()
{
    const proc::ParamSpec& v = OperationParam("Shear", "vertical");
    // Both directions use the vertical parameter's range; the smallest of 200, its maximum and its
    // negated minimum gives one bound that fits both ends. Example: a range of -100..300 gives
    // 100.
    return int32_t(std::min({kDialogShearLimit, ParamMax(v), -ParamMin(v)}));
}

CShearDialog::CShearDialog(const Raster& frame, uint32_t background, QWidget* parent)
    : CPromptingDialog(parent), background_(background)
{
    setWindowTitle(QStringLiteral("Shear"));
    auto* grid = new QGridLayout;
    for (int row = 0; row < 2; ++row) {
        const bool h = row == 1;
        auto* edit = new CNumberField(this, false);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(-Limit(), Limit());
        slider->setTickInterval(kTickEvery);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMinimumWidth(160);
        (h ? horizontalEdit_ : verticalEdit_) = edit;
        (h ? horizontalSlider_ : verticalSlider_) = slider;
        grid->addWidget(new QLabel(h ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"), this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(slider, row, 2);
        // While typing, the field is not rewritten, so the text stays as entered; Finished then
        // writes the clamped value back.
        connect(edit, &CNumberField::Edited, this, [this, h](const QString& t) {
            // A lone sign or other text waits for digits.
            if (const auto v = ParseWholeNumber(t, true)) Set(h, *v, false);
        });
        connect(edit, &CNumberField::Finished, this, [this, h] { Set(h, h ? horizontal_ : vertical_, true); });
        // The slider acts only when released, not while it is dragged.
        connect(slider, &QSlider::sliderReleased, this, [this, h, slider] { SliderReleased(h, slider->value()); });
    }
    preview_ = new CEffectPreview(frame, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);
    // These first calls fill both fields and ask for the first preview, so they must come after
    // preview_ is created.
    Set(false, vertical_, true);
    Set(true, horizontal_, true);
}

void CShearDialog::SliderReleased(bool horizontal, int position) { Set(horizontal, position, true); }

void CShearDialog::Set(bool horizontal, int64_t value, bool rewriteEdit)
{
    const int32_t v = int32_t(std::clamp<int64_t>(value, -Limit(), Limit()));
    (horizontal ? horizontal_ : vertical_) = v;
    if (rewriteEdit) Field(horizontal)->SetValue(v);
    // Only sliderReleased is connected, so moving the slider here does not call back into Set.
    Slider(horizontal)->setValue(v);
    PreviewEffect e;
    e.kind = PreviewEffect::Shear;
    e.vertical = vertical_;
    e.horizontal = horizontal_;
    e.background = background_;
    preview_->Request(e);
}

} // namespace vex
