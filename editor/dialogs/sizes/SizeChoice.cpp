/*
 * Offers one check box per usual icon size, five to a row, plus a custom width × height that can
 * be edited only while its box is ticked. It emits Changed on every toggle or spin change. Sizes
 * collects the ticked boxes that are also enabled, so sizes a caller disabled drop out. It adds
 * the custom size when that box is ticked and leaves ordering to SortedSizes.
 */
#include "editor/dialogs/sizes/SizeChoice.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace vex {

CSizeChoice::CSizeChoice(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (uint32_t side : kUsualIconSizes) {
        auto* box = new QCheckBox(QStringLiteral("%1 \u00d7 %1").arg(side), this);
        boxes_[side] = box;
        // Five per row: the fifth size lands at row 0, column 4 and the sixth at row 1, column 0.
        grid->addWidget(box, i / 5, i % 5);
        connect(box, &QCheckBox::toggled, this, &CSizeChoice::Changed);
        ++i;
    }
    custom_ = new QCheckBox(QStringLiteral("&Custom:"), this);
    customW_ = new QSpinBox(this);
    customH_ = new QSpinBox(this);
    for (QSpinBox* spin : {customW_, customH_}) {
        spin->setRange(1, kLargestCustomSide);
        spin->setValue(32);
        spin->setEnabled(false);
        connect(spin, &QSpinBox::valueChanged, this, &CSizeChoice::Changed);
    }
    customW_->setAccessibleName(QStringLiteral("Custom width"));
    customH_->setAccessibleName(QStringLiteral("Custom height"));
    connect(custom_, &QCheckBox::toggled, this, [this](bool on) {
        customW_->setEnabled(on);
        customH_->setEnabled(on);
        emit Changed();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(custom_);
    row->addWidget(customW_);
    row->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
    row->addWidget(customH_);
    row->addStretch(1);
    grid->addLayout(row, 2, 0, 1, 5);
}

std::vector<FrameSize> CSizeChoice::Sizes() const
{
    std::vector<FrameSize> sizes;
    for (const auto& [side, box] : boxes_)
        if (box->isChecked() && box->isEnabled()) sizes.push_back({side, side});
    if (custom_->isChecked()) sizes.push_back({uint32_t(customW_->value()), uint32_t(customH_->value())});
    return SortedSizes(std::move(sizes));
}

QCheckBox* CSizeChoice::SizeBox(uint32_t side) const
{
    const auto it = boxes_.find(side);
    // Returns null for a side that has no box.
    return it == boxes_.end() ? nullptr : it->second;
}

} // namespace vex
