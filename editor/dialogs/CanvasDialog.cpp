/*
 * Lets the user grow the frame's canvas. The new width and height start 100 pixels over the
 * frame's, and Update clamps them, splits the growth into four margins and shows them with the
 * background colour in the preview. The template box is read only through AsTemplate and does not
 * change the margins.
 */
#include "editor/dialogs/CanvasDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/dialogs/DialogParts.h"
#include "editor/dialogs/Margins.h"
#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/OperationParam.h"
#include "editor/dialogs/PromptingDialog.h"

namespace vex {
namespace {

constexpr int64_t kCanvasGrowth = 100;

} // namespace

// The ExpandCanvas width parameter's maximum bounds the height as well.
int64_t CCanvasDialog::Limit(int64_t frameSide)
{
    // A frame already larger than the dialog's bound may keep its size.
    return std::min(std::max(kDialogSideLimit, frameSide), ParamMax(OperationParam("ExpandCanvas", "width")));
}

// The new sizes start at the frame's plus 100, so 32 x 32 becomes 132 x 132.
CCanvasDialog::CCanvasDialog(const Raster& frame, uint32_t background, QWidget* parent)
    : CPromptingDialog(parent), frameWidth_(frame.GetWidth()), frameHeight_(frame.GetHeight()),
      newWidth_(frameWidth_ + kCanvasGrowth), newHeight_(frameHeight_ + kCanvasGrowth), background_(background)
{
    setWindowTitle(QStringLiteral("Resize Canvas"));
    auto* grid = new QGridLayout;
    widthText_ = new QLabel(QStringLiteral("Width:\t%1px").arg(frameWidth_), this);
    heightText_ = new QLabel(QStringLiteral("Height:\t%1px").arg(frameHeight_), this);
    grid->addWidget(widthText_, 0, 0, 1, 2);
    grid->addWidget(heightText_, 1, 0, 1, 2);
    width_ = new CNumberField(this);
    height_ = new CNumberField(this);
    grid->addWidget(new QLabel(QStringLiteral("New width"), this), 2, 0);
    grid->addWidget(width_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("New height"), this), 3, 0);
    grid->addWidget(height_, 3, 1);
    centreX_ = new QCheckBox(QStringLiteral("Center Horizontally"), this);
    centreY_ = new QCheckBox(QStringLiteral("Center Vertically"), this);
    template_ = new QCheckBox(QStringLiteral("Place the image on the new canvas as a template"), this);
    centreX_->setChecked(true);
    centreY_->setChecked(true);
    grid->addWidget(centreX_, 4, 0, 1, 2);
    grid->addWidget(centreY_, 5, 0, 1, 2);
    for (CNumberField* f : {width_, height_}) {
        int64_t& side = f == width_ ? newWidth_ : newHeight_;
        // Unparsable text counts as 0; the fields are not rewritten while typing, so text below
        // the frame size stays shown while the stored value is already raised to it.
        connect(f, &CNumberField::Edited, this, [this, &side](const QString& t) {
            side = ParseWholeNumber(t, false).value_or(0);
            Update(false);
        });
        connect(f, &CNumberField::Finished, this, [this] { Update(true); });
        // Arrow steps may go below the frame size; Update clamps them back and rewrites both
        // fields.
        connect(f, &CNumberField::Stepped, this, [this, &side](int d) {
            side += d;
            Update(true);
        });
    }
    // Toggling a centre box re-splits the margins and refreshes the preview.
    for (QCheckBox* box : {centreX_, centreY_}) connect(box, &QCheckBox::toggled, this, [this] { Update(true); });
    preview_ = new CEffectPreview(frame, this);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(template_);
    layout->addWidget(OkCancel(this));
    // The margins are known from the start, not only after the first change.
    Update(true);
}

bool CCanvasDialog::AsTemplate() const { return template_->isChecked(); }

void CCanvasDialog::Update(bool rewriteFields)
{
    // Never smaller than the frame: the canvas only grows.
    newWidth_ = std::clamp(newWidth_, frameWidth_, Limit(frameWidth_));
    newHeight_ = std::clamp(newHeight_, frameHeight_, Limit(frameHeight_));
    const int32_t dx = int32_t(newWidth_ - frameWidth_), dy = int32_t(newHeight_ - frameHeight_);
    // An odd growth gives the extra pixel to the right: 101 splits into 50 left and 51 right. When
    // the box is unchecked, all growth goes to the right or bottom.
    margins_.left = centreX_->isChecked() ? dx / 2 : 0;
    margins_.right = dx - margins_.left;
    margins_.top = centreY_->isChecked() ? dy / 2 : 0;
    margins_.bottom = dy - margins_.top;
    if (rewriteFields) {
        width_->SetValue(newWidth_);
        height_->SetValue(newHeight_);
    }
    PreviewEffect e;
    e.top = margins_.top;
    e.left = margins_.left;
    e.bottom = margins_.bottom;
    e.right = margins_.right;
    e.background = background_;
    preview_->Request(e);
}

} // namespace vex
