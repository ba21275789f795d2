/*
 * Builds the Border and Resize Canvas dialogs, each a grid of number fields beside a
 * CEffectPreview. Every edit, arrow step or toggle updates the stored margins and clamps them to
 * the dialog's bounds. It then rewrites the fields, unless the user is still typing in one, and
 * asks the preview for a new picture. The bounds combine the dialogs' own 5000-pixel limit with
 * the largest value of the matching processing parameter.
 */
#include "editor/dialogs/MarginDialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vex {
namespace {

constexpr int32_t kBorderStart = 10;
// The dialogs' own bound on a margin or a canvas side.
constexpr int64_t kDialogSideLimit = 5000;
// Resize Canvas opens with each side 100 pixels larger than the frame.
constexpr int64_t kCanvasGrowth = 100;

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

int32_t CBorderDialog::Limit()
{
    // One bound serves all four sides: the smaller of 5000 and the whole-number maximum of
    // AddBorder's top parameter.
    return int32_t(std::min(kDialogSideLimit, ParamMax(OperationParam("AddBorder", "top"))));
}

CBorderDialog::CBorderDialog(const Raster& frame, uint32_t background, QWidget* parent)
    : CPromptingDialog(parent), values_{kBorderStart, kBorderStart, kBorderStart, kBorderStart},
      background_(background)
{
    setWindowTitle(QStringLiteral("Border"));
    auto* grid = new QGridLayout;
    const char* names[] = {"Top", "Left", "Bottom", "Right"};
    for (int s = 0; s < 4; ++s) {
        const Side side = Side(s);
        fields_[size_t(s)] = new CNumberField(this);
        grid->addWidget(new QLabel(QString::fromLatin1(names[s]), this), s, 0);
        grid->addWidget(fields_[size_t(s)], s, 1);
        CNumberField* field = fields_[size_t(s)];
        connect(field, &CNumberField::Edited, this, [this, side](const QString& t) {
            // Typing stores the value but leaves this field's text as typed; empty text counts as
            // 0.
            Changed(side, ParseWholeNumber(t, false).value_or(0), false);
        });
        // When editing ends, every field is rewritten, so a clamped value such as 9999 now shows
        // as the stored limit.
        connect(field, &CNumberField::Finished, this, [this] { Show(-1); });
        connect(field, &CNumberField::Stepped, this, [this, side](int d) {
            // The arrows never go below 0.
            Changed(side, std::max<int64_t>(0, int64_t{*Slots()[size_t(side)]} + d), true);
        });
    }
    symmetric_ = new QCheckBox(QStringLiteral("Symmetric"), this);
    // Checked by default, so a change to one side is copied to all four.
    symmetric_->setChecked(true);
    grid->addWidget(symmetric_, 4, 0, 1, 2);
    preview_ = new CEffectPreview(frame, this);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OkCancel(this));
    Show(-1);
}

// Slots, the names table and the fields all use the same index order of top, left, bottom, right,
// which is also a Side's integer value.
std::array<int32_t*, 4> CBorderDialog::Slots() { return {&values_.top, &values_.left, &values_.bottom, &values_.right}; }

void CBorderDialog::Changed(Side side, int64_t value, bool rewriteTyped)
{
    // Values below 0 or above Limit() are clamped here, while the field may still show the
    // out-of-range text.
    const int32_t v = int32_t(std::clamp<int64_t>(value, 0, Limit()));
    for (int s = 0; s < 4; ++s)
        if (s == side || symmetric_->isChecked()) *Slots()[size_t(s)] = v;
    Show(rewriteTyped ? -1 : side);
}

void CBorderDialog::Show(int skip)
{
    // Skipping the side being typed leaves its text and caret undisturbed.
    for (int s = 0; s < 4; ++s)
        if (s != skip) fields_[size_t(s)]->SetValue(*Slots()[size_t(s)]);
    PreviewEffect e;
    e.top = values_.top;
    e.left = values_.left;
    e.bottom = values_.bottom;
    e.right = values_.right;
    e.background = background_;
    preview_->Request(e);
}

// For example, a 6000-pixel-wide frame gives max(5000, 6000) = 6000, which is then capped by the
// whole-number maximum of ExpandCanvas's width parameter.
int64_t CCanvasDialog::Limit(int64_t frameSide)
{
    // A frame already larger than the dialog's bound may keep its size.
    return std::min(std::max(kDialogSideLimit, frameSide), ParamMax(OperationParam("ExpandCanvas", "width")));
}

CCanvasDialog::CCanvasDialog(const Raster& frame, uint32_t background, QWidget* parent)
    : CPromptingDialog(parent), frameWidth_(frame.GetWidth()), frameHeight_(frame.GetHeight()),
      newWidth_(frameWidth_ + kCanvasGrowth), newHeight_(frameHeight_ + kCanvasGrowth), background_(background)
{
    setWindowTitle(QStringLiteral("Resize Canvas"));
    auto* grid = new QGridLayout;
    // The labels show the frame's current size, while the fields hold the new size.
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
        // Each lambda holds a reference to its own member side, valid for the dialog's lifetime,
        // so one loop wires both fields.
        int64_t& side = f == width_ ? newWidth_ : newHeight_;
        connect(f, &CNumberField::Edited, this, [this, &side](const QString& t) {
            side = ParseWholeNumber(t, false).value_or(0);
            Update(false);
        });
        connect(f, &CNumberField::Finished, this, [this] { Update(true); });
        connect(f, &CNumberField::Stepped, this, [this, &side](int d) {
            // A step may leave the allowed range; Update clamps it back.
            side += d;
            Update(true);
        });
    }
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
    // The canvas never shrinks below the frame. For example, a width of 0 from empty text becomes
    // the frame width, though the field is not rewritten while typing.
    newWidth_ = std::clamp(newWidth_, frameWidth_, Limit(frameWidth_));
    newHeight_ = std::clamp(newHeight_, frameHeight_, Limit(frameHeight_));
    const int32_t dx = int32_t(newWidth_ - frameWidth_), dy = int32_t(newHeight_ - frameHeight_);
    // A centred split puts the odd pixel on the right or at the bottom, so 101 extra columns give
    // 50 on the left and 51 on the right. When unchecked, all growth goes right or down, leaving
    // the frame at the top-left.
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
