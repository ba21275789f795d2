/*
 * Builds the New Image and Add Sizes dialogs around a shared size chooser whose check boxes and
 * custom spin boxes emit Changed on every edit. Each dialog listens to Changed to keep its
 * controls consistent. The New dialog rebuilds its spec so that the hotspot is enabled only for
 * cursors, the hotspot is bounded by the largest chosen size, and OK is enabled only when some
 * size is chosen. Add Sizes enables OK only when a size the image lacks is chosen. Results are
 * read back from the widgets on demand; only the background colour is held apart, in colour_.
 */
#include "editor/dialogs/NewImageDialog.h"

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

#include "processing/Resize.h"

namespace vex {
namespace {

// Icons and cursors hold at most 256 pixels a side; a picture may be larger.
constexpr int kLargestCustomSide = 4096;
// The depths offered, in order. The combo box stores each as item data and starts on the last one,
// 32 bits.
constexpr int kDepths[] = {1, 4, 8, 24, 32};

// Shows the colour's name on a button painted in that colour. The text is white when the colour's
// lightness is below 128 and black otherwise, so it stays readable: black gets white text and
// white gets black text.
void ShowColour(QPushButton* button, RgbQuad c)
{
    const QColor colour(c.red, c.green, c.blue);
    button->setText(colour.name());
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(colour.name(), colour.lightness() < 128 ? QStringLiteral("white")
                                                                           : QStringLiteral("black")));
}

} // namespace

CSizeChoice::CSizeChoice(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The usual sizes fill a grid five columns wide, at row i/5 and column i%5; for example, the
    // sixth size (i = 5) lands at row 1, column 0.
    int i = 0;
    for (uint32_t side : kUsualIconSizes) {
        auto* box = new QCheckBox(QStringLiteral("%1 \u00d7 %1").arg(side), this);
        // The boxes are keyed by side in a std::map, so Sizes visits them in ascending order. A
        // repeated side would replace the earlier box in the map.
        boxes_[side] = box;
        grid->addWidget(box, i / 5, i % 5);
        connect(box, &QCheckBox::toggled, this, &CSizeChoice::Changed);
        ++i;
    }
    custom_ = new QCheckBox(QStringLiteral("&Custom:"), this);
    customW_ = new QSpinBox(this);
    customH_ = new QSpinBox(this);
    // Both spin boxes range from 1 to kLargestCustomSide, start at 32 and stay disabled until
    // Custom is ticked; Sizes reads them only when it is ticked.
    for (QSpinBox* spin : {customW_, customH_}) {
        spin->setRange(1, kLargestCustomSide);
        spin->setValue(32);
        spin->setEnabled(false);
        connect(spin, &QSpinBox::valueChanged, this, &CSizeChoice::Changed);
    }
    customW_->setAccessibleName(QStringLiteral("Custom width"));
    customH_->setAccessibleName(QStringLiteral("Custom height"));
    // Ticking Custom enables both spin boxes and reports a change, so the owner recomputes its
    // state even though no size value has moved.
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
    // The custom row spans all five columns of grid row 2, below the first two rows of usual
    // sizes.
    grid->addLayout(row, 2, 0, 1, 5);
}

std::vector<FrameSize> CSizeChoice::Sizes() const
{
    std::vector<FrameSize> sizes;
    // A box counts only when it is both ticked and enabled. Boxes that Add Sizes ticks and
    // disables for sizes already present are therefore left out.
    for (const auto& [side, box] : boxes_)
        if (box->isChecked() && box->isEnabled()) sizes.push_back({side, side});
    // The custom size is added as it stands and can equal a ticked usual size, for example 32 ×
    // 32. Putting the list in order is left to SortedSizes.
    if (custom_->isChecked()) sizes.push_back({uint32_t(customW_->value()), uint32_t(customH_->value())});
    return SortedSizes(std::move(sizes));
}

// Returns null for a side that is not one of the usual sizes, so callers can skip sizes that have
// no box.
QCheckBox* CSizeChoice::SizeBox(uint32_t side) const
{
    const auto it = boxes_.find(side);
    return it == boxes_.end() ? nullptr : it->second;
}

// Widgets are built in order, and each kind button and the size chooser are wired to Follow.
// Follow returns early until buttons_ exists, and is then called once at the end to set the first
// enabled states.
CNewImageDialog::CNewImageDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Image"));
    auto* kindBox = new QGroupBox(QStringLiteral("Kind"), this);
    auto* kindRow = new QHBoxLayout(kindBox);
    auto* kindGroup = new QButtonGroup(this);
    const char* kindNames[] = {"&Icon", "C&ursor", "&Animated cursor", "&Picture"};
    // Button index k is the value of NewImageSpec::Kind that Spec and KindButton use, so the names
    // must follow that enum's order.
    for (size_t k = 0; k < kinds_.size(); ++k) {
        kinds_[k] = new QRadioButton(QString::fromLatin1(kindNames[k]), kindBox);
        kindGroup->addButton(kinds_[k]);
        kindRow->addWidget(kinds_[k]);
        connect(kinds_[k], &QRadioButton::toggled, this, &CNewImageDialog::Follow);
    }
    // Checking Icon fires toggled and so calls Follow, which returns at once because buttons_ is
    // still null.
    kinds_[0]->setChecked(true);

    auto* sizeBox = new QGroupBox(QStringLiteral("Sizes"), this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizes_ = new CSizeChoice(sizeBox);
    sizeLayout->addWidget(sizes_);
    sizes_->SizeBox(32)->setChecked(true);
    connect(sizes_, &CSizeChoice::Changed, this, &CNewImageDialog::Follow);

    depth_ = new QComboBox(this);
    for (int bits : kDepths) depth_->addItem(QStringLiteral("%1 bits").arg(bits), bits);
    // Starts on the last entry of kDepths, which is 32 bits.
    depth_->setCurrentIndex(int(std::size(kDepths)) - 1);

    auto* backBox = new QGroupBox(QStringLiteral("Background"), this);
    auto* backRow = new QHBoxLayout(backBox);
    auto* backGroup = new QButtonGroup(this);
    const char* backNames[] = {"&Transparent", "&White", "C&olour:"};
    // These buttons are indexed by NewImageSpec::Background in the same way, used by Spec,
    // BackgroundButton and SetColour.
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
    // The hotspot starts with the range 0 to kLargestCustomSide - 1. Follow then narrows the
    // maximum to the largest chosen side minus one.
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
    // Now that buttons_ is set, this call applies the hotspot limits and the OK state for the
    // default choices.
    Follow();
}

QPushButton* CNewImageDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

void CNewImageDialog::SetColour(RgbQuad colour)
{
    colour_ = colour;
    ShowColour(colourButton_, colour_);
    // Setting a colour also ticks the Colour background, so the chosen colour is the one used.
    backgrounds_[size_t(NewImageSpec::Background::Colour)]->setChecked(true);
}

void CNewImageDialog::ChooseColour()
{
    const QColor chosen = QColorDialog::getColor(QColor(colour_.red, colour_.green, colour_.blue), this,
                                                 QStringLiteral("Background Colour"));
    // A cancelled colour dialog returns an invalid colour, and then nothing changes.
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
    // The maxima start at 1 so that, with no size chosen, the hotspot limits become 0 rather than
    // -1. For example, sizes 16×16 and 48×32 give maxima of 47 and 31, and a lower maximum pulls a
    // larger current value down to it.
    uint32_t largestW = 1, largestH = 1;
    for (const FrameSize& s : spec.sizes) {
        largestW = std::max(largestW, s.width);
        largestH = std::max(largestH, s.height);
    }
    hotspotX_->setMaximum(int(largestW) - 1);
    hotspotY_->setMaximum(int(largestH) - 1);
    // OK stays disabled while no size is chosen.
    OkButton()->setEnabled(!spec.sizes.empty());
}

NewImageSpec CNewImageDialog::Spec() const
{
    NewImageSpec spec;
    for (size_t k = 0; k < kinds_.size(); ++k)
        if (kinds_[k]->isChecked()) spec.kind = NewImageSpec::Kind(k);
    spec.sizes = sizes_->Sizes();
    // The depth comes from the item data, not from the label text.
    spec.depth = uint32_t(depth_->currentData().toInt());
    for (size_t b = 0; b < backgrounds_.size(); ++b)
        if (backgrounds_[b]->isChecked()) spec.background = NewImageSpec::Background(b);
    spec.colour = colour_;
    // The hotspot is read even for kinds whose hotspot fields are disabled.
    spec.hotspotX = uint32_t(hotspotX_->value());
    spec.hotspotY = uint32_t(hotspotY_->value());
    return spec;
}

CAddSizesDialog::CAddSizesDialog(const std::vector<FrameSize>& present, QWidget* parent)
    : QDialog(parent), present_(present)
{
    setWindowTitle(QStringLiteral("Add Sizes"));
    auto* sizeBox = new QGroupBox(QStringLiteral("Sizes to add"), this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizes_ = new CSizeChoice(sizeBox);
    sizeLayout->addWidget(sizes_);
    // Present sizes that are square and have a box are shown ticked and disabled. Present sizes
    // without a box are still filtered out later, in Sizes.
    for (const FrameSize& s : present_) {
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
    // Index m is both the group id and the value Method returns, so the names must follow the
    // order of ResizeMethod's values.
    for (int m = 0; m < 3; ++m) {
        methods_[size_t(m)] = new QRadioButton(QString::fromLatin1(names[m]), methodBox);
        group->addButton(methods_[size_t(m)], m);
        methodRows->addWidget(methods_[size_t(m)]);
    }
    methods_[size_t(ResizeMethod::NearestPixel)]->setChecked(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The same check runs on every size change and once now, so OK starts disabled until a missing
    // size is chosen.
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
    // This also drops a custom size the image already has. For example, with 32×32 and 48×48
    // present, a custom 48×48 is dropped.
    for (const FrameSize& s : sizes_->Sizes())
        if (std::find(present_.begin(), present_.end(), s) == present_.end()) out.push_back(s);
    return out;
}

int CAddSizesDialog::Method() const
{
    for (int m = 0; m < 3; ++m)
        if (methods_[size_t(m)]->isChecked()) return m;
    // This is reached only if no method button is checked. The constructor checks Nearest pixel,
    // so that is the usual default as well.
    return ResizeMethod::NearestPixel;
}

} // namespace vex
