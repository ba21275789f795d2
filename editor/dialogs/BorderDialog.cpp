/*
 * Keeps four margins in values_, edited through one number field per side, and sends them with the
 * background colour to the preview after every change. Typing, arrow steps and finishing an edit
 * all go through Changed and Show. Slots maps a Side to its margin, so one loop serves all four.
 */
#include "editor/dialogs/BorderDialog.h"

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

constexpr int32_t kBorderStart = 10;

} // namespace

int32_t CBorderDialog::Limit()
{
    // The operation's top parameter bounds every side, not only the top.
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
            // Text that does not parse counts as 0; the typed field is not rewritten, so
            // out-of-range text stays visible until editing finishes.
            Changed(side, ParseWholeNumber(t, false).value_or(0), false);
        });
        connect(field, &CNumberField::Finished, this, [this] { Show(-1); });
        connect(field, &CNumberField::Stepped, this, [this, side](int d) {
            // The arrows never go below 0.
            Changed(side, std::max<int64_t>(0, int64_t{*Slots()[size_t(side)]} + d), true);
        });
    }
    symmetric_ = new QCheckBox(QStringLiteral("Symmetric"), this);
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

std::array<int32_t*, 4> CBorderDialog::Slots() { return {&values_.top, &values_.left, &values_.bottom, &values_.right}; }

void CBorderDialog::Changed(Side side, int64_t value, bool rewriteTyped)
{
    const int32_t v = int32_t(std::clamp<int64_t>(value, 0, Limit()));
    for (int s = 0; s < 4; ++s)
        if (s == side || symmetric_->isChecked()) *Slots()[size_t(s)] = v;
    // Skipping the edited side avoids rewriting the text under the cursor.
    Show(rewriteTyped ? -1 : side);
}

void CBorderDialog::Show(int skip)
{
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

} // namespace vex
