/*
 * Gathers what a new image should be: its kind, sizes, colour depth, background and, for cursors,
 * a hotspot. Spec reads the widgets afresh on each call, taking each radio button's array index as
 * the enum value, so the button arrays must list the choices in enum order. Follow runs on kind
 * and size changes and once at the end of construction. It enables the hotspot only for the two
 * cursor kinds, caps it to the largest chosen size, and enables OK only while some size is chosen.
 */
#include "editor/dialogs/sizes/NewImageDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/dialogs/sizes/SizeChoice.h"

namespace vex {
namespace {

// The offered depths in bits; the last, 32, is preselected.
constexpr int kDepths[] = {1, 4, 8, 24, 32};

void ShowColour(QPushButton* button, RgbQuad c)
{
    // The button shows the colour's name on the colour itself, with white or black text picked by
    // lightness for contrast.
    const QColor colour(c.red, c.green, c.blue);
    button->setText(colour.name());
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(colour.name(), colour.lightness() < 128 ? QStringLiteral("white")
                                                                           : QStringLiteral("black")));
}

} // namespace

CNewImageDialog::CNewImageDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Image"));
    auto* kindBox = new QGroupBox(QStringLiteral("Kind"), this);
    auto* kindRow = new QHBoxLayout(kindBox);
    auto* kindGroup = new QButtonGroup(this);
    const char* kindNames[] = {"&Icon", "C&ursor", "&Animated cursor", "&Picture"};
    // Kind buttons drive Follow because the hotspot depends on the kind; toggled fires for the
    // button turned off as well as the one turned on, so Follow may run twice per change.
    for (size_t k = 0; k < kinds_.size(); ++k) {
        kinds_[k] = new QRadioButton(QString::fromLatin1(kindNames[k]), kindBox);
        kindGroup->addButton(kinds_[k]);
        kindRow->addWidget(kinds_[k]);
        connect(kinds_[k], &QRadioButton::toggled, this, &CNewImageDialog::Follow);
    }
    // This emits toggled, but buttons_ is still null, so Follow returns early until the call at
    // the end.
    kinds_[0]->setChecked(true);

    auto* sizeBox = new QGroupBox(QStringLiteral("Sizes"), this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizes_ = new CSizeChoice(sizeBox);
    sizeLayout->addWidget(sizes_);
    // SizeBox returns null for a side without a box, so 32 must be one of the usual sizes.
    sizes_->SizeBox(32)->setChecked(true);
    connect(sizes_, &CSizeChoice::Changed, this, &CNewImageDialog::Follow);

    depth_ = new QComboBox(this);
    for (int bits : kDepths) depth_->addItem(QStringLiteral("%1 bits").arg(bits), bits);
    depth_->setCurrentIndex(int(std::size(kDepths)) - 1);

    auto* backBox = new QGroupBox(QStringLiteral("Background"), this);
    auto* backRow = new QHBoxLayout(backBox);
    auto* backGroup = new QButtonGroup(this);
    const char* backNames[] = {"&Transparent", "&White", "C&olour:"};
    for (size_t b = 0; b < backgrounds_.size(); ++b) {
        backgrounds_[b] = new QRadioButton(QString::fromLatin1(backNames[b]), backBox);
        backGroup->addButton(backgrounds_[b]);
        backRow->addWidget(backgrounds_[b]);
    }
    backgrounds_[0]->setChecked(true);
    colourButton_ = new QPushButton(backBox);
    colourButton_->setAccessibleName(QStringLiteral("Background colour"));
    ShowColour(colourButton_, colour_);
    backRow->addWidget(colourButton_);
    backRow->addStretch(1);
    connect(colourButton_, &QPushButton::clicked, this, &CNewImageDialog::ChooseColour);

    auto* hotspotRow = new QHBoxLayout;
    hotspotX_ = new QSpinBox(this);
    hotspotY_ = new QSpinBox(this);
    // Starts with the widest range; Follow then narrows the maximum to the largest chosen size.
    for (QSpinBox* spin : {hotspotX_, hotspotY_}) spin->setRange(0, kLargestCustomSide - 1);
    hotspotX_->setAccessibleName(QStringLiteral("Hotspot x"));
    hotspotY_->setAccessibleName(QStringLiteral("Hotspot y"));
    hotspotRow->addWidget(new QLabel(QStringLiteral("x"), this));
    hotspotRow->addWidget(hotspotX_);
    hotspotRow->addWidget(new QLabel(QStringLiteral("y"), this));
    hotspotRow->addWidget(hotspotY_);
    hotspotRow->addWidget(new QLabel(QStringLiteral("(at the largest size; smaller sizes scale it)"), this));
    hotspotRow->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Depth:"), depth_);
    // A row of several fields has no buddy for a mnemonic.
    form->addRow(QStringLiteral("Hotspot:"), hotspotRow);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindBox);
    layout->addWidget(sizeBox);
    layout->addLayout(form);
    layout->addWidget(backBox);
    layout->addWidget(buttons_);
    Follow();
}

QPushButton* CNewImageDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

void CNewImageDialog::SetColour(RgbQuad colour)
{
    colour_ = colour;
    ShowColour(colourButton_, colour_);
    // Setting a colour also selects the Colour background, indexing the button array by the enum
    // value.
    backgrounds_[size_t(NewImageSpec::Background::Colour)]->setChecked(true);
}

void CNewImageDialog::ChooseColour()
{
    const QColor chosen = QColorDialog::getColor(QColor(colour_.red, colour_.green, colour_.blue), this,
                                                 QStringLiteral("Background Colour"));
    // A cancelled colour dialog returns an invalid colour and changes nothing.
    if (chosen.isValid()) SetColour(MakeRgb(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())));
}

// The hotspot belongs to cursors; an image needs a size.
void CNewImageDialog::Follow()
{
    // The fields report while the dialog is still being built.
    if (!buttons_) return;
    const NewImageSpec spec = Spec();
    const bool cursor = spec.kind == NewImageSpec::Kind::Cursor || spec.kind == NewImageSpec::Kind::AnimatedCursor;
    hotspotX_->setEnabled(cursor);
    hotspotY_->setEnabled(cursor);
    // Width and height maxima are taken separately, possibly from different sizes: 16 × 16 and 48
    // × 32 give hotspot maxima 47 and 31. Starting at 1 keeps the maximum at 0 when no size is
    // chosen.
    uint32_t largestW = 1, largestH = 1;
    for (const FrameSize& s : spec.sizes) {
        largestW = std::max(largestW, s.width);
        largestH = std::max(largestH, s.height);
    }
    // setMaximum also clamps a current value that lies past the new maximum.
    hotspotX_->setMaximum(int(largestW) - 1);
    hotspotY_->setMaximum(int(largestH) - 1);
    OkButton()->setEnabled(!spec.sizes.empty());
}

NewImageSpec CNewImageDialog::Spec() const
{
    NewImageSpec spec;
    // If several were checked the last would win; the exclusive button group keeps it to one.
    for (size_t k = 0; k < kinds_.size(); ++k)
        if (kinds_[k]->isChecked()) spec.kind = NewImageSpec::Kind(k);
    spec.sizes = sizes_->Sizes();
    // The bit count comes from the item data, not the shown text.
    spec.depth = uint32_t(depth_->currentData().toInt());
    for (size_t b = 0; b < backgrounds_.size(); ++b)
        if (backgrounds_[b]->isChecked()) spec.background = NewImageSpec::Background(b);
    spec.colour = colour_;
    spec.hotspotX = uint32_t(hotspotX_->value());
    spec.hotspotY = uint32_t(hotspotY_->value());
    return spec;
}

} // namespace vex
