/*
 * Lets the user pick sizes to add to an image and the method that enlarges frames. The shared size
 * chooser lists the usual square sizes; those the image already has appear ticked and disabled.
 * Sizes filters the chosen sizes against the present list, so a custom size the image already has
 * is dropped too. OK is enabled only while that filtered list is non-empty, re-checked on every
 * change.
 */
#include "editor/dialogs/sizes/AddSizesDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/dialogs/sizes/SizeChoice.h"
#include "processing/Resize.h"

namespace vex {

CAddSizesDialog::CAddSizesDialog(const std::vector<FrameSize>& present, QWidget* parent)
    : QDialog(parent), present_(present)
{
    setWindowTitle(QStringLiteral("Add Sizes"));
    auto* sizeBox = new QGroupBox(QStringLiteral("Sizes to add"), this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizes_ = new CSizeChoice(sizeBox);
    sizeLayout->addWidget(sizes_);
    for (const FrameSize& s : present_) {
        // Only square present sizes can match a box, and SizeBox returns null for a side with no
        // box, so such sizes are simply skipped.
        if (s.width != s.height) continue;
        if (QCheckBox* box = sizes_->SizeBox(s.width)) {
            box->setChecked(true);
            box->setEnabled(false);
        }
    }
    auto* note = new QLabel(QStringLiteral("Each size is made from the smallest frame at least as large, else the "
                                           "largest.\nShrinking averages the pixels, weighted by their alpha."),
                            this);
    auto* methodBox = new QGroupBox(QStringLiteral("Enlarge by"), this);
    auto* methodRows = new QVBoxLayout(methodBox);
    auto* group = new QButtonGroup(this);
    const char* names[] = {"&Bilinear", "&Nearest pixel", "Bi&cubic"};
    // Each button's array index is the value Method returns for it, so the labels must follow the
    // order of the ResizeMethod values.
    for (int m = 0; m < 3; ++m) {
        methods_[size_t(m)] = new QRadioButton(QString::fromLatin1(names[m]), methodBox);
        group->addButton(methods_[size_t(m)], m);
        methodRows->addWidget(methods_[size_t(m)]);
    }
    methods_[size_t(ResizeMethod::NearestPixel)]->setChecked(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // follow also runs once at the end of construction, so OK starts disabled when nothing new is
    // chosen.
    const auto follow = [this] { OkButton()->setEnabled(!Sizes().empty()); };
    connect(sizes_, &CSizeChoice::Changed, this, follow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sizeBox);
    layout->addWidget(note);
    layout->addWidget(methodBox);
    layout->addWidget(buttons_);
    follow();
}

QPushButton* CAddSizesDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

std::vector<FrameSize> CAddSizesDialog::Sizes() const
{
    std::vector<FrameSize> out;
    for (const FrameSize& s : sizes_->Sizes())
        if (std::find(present_.begin(), present_.end(), s) == present_.end()) out.push_back(s);
    return out;
}

int CAddSizesDialog::Method() const
{
    for (int m = 0; m < 3; ++m)
        if (methods_[size_t(m)]->isChecked()) return m;
    // Reached only if no button is checked; Nearest pixel is preselected, so this is a fallback.
    return ResizeMethod::NearestPixel;
}

} // namespace vex
