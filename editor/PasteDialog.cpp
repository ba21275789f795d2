/*
 * Builds the Paste dialog from pictures it owns and a bit mask of allowed options. Each option
 * gets a radio button, disabled when its bit is absent, and the dialog also offers an all-or-one
 * choice with a wrapping spin box. A preview widget reads the dialog's current index on every
 * paint. Choose and StepFrame drive the same widgets the user does, and TakeFrames moves the
 * pictures out after OK, leaving the dialog empty.
 */
#include "editor/PasteDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "image/Bridge.h"

namespace vex {
namespace {

// Black border on each side of the preview, in pixels.
constexpr int kPreviewBorder = 3;
constexpr int kPreviewSide = 128;

} // namespace

QString PasteOptionText(int option)
{
    switch (option) {
    case kPasteAsTemplate:
        return QStringLiteral("Paste on the current image as a template");
    case kPasteToNewImage:
        return QStringLiteral("Paste to a new image");
    case kPasteToNewFrames:
        return QStringLiteral("Paste to new frames of the image");
    case kPasteAndOpenFile:
        return QStringLiteral("Paste as a file in the current folder and open it");
    case kPasteOverCurrent:
        return QStringLiteral("Paste on the current image");
    default:
        // An unknown option has empty text.
        return QString();
    }
}

// For a 128 x 128 area the picture is stretched to 122 x 122 at (3, 3). An empty area gives a null
// image. A missing or invalid frame, or an area too small for the border, gives plain black.
QImage PastePreview(const Raster* frame, QSize area)
{
    if (area.width() <= 0 || area.height() <= 0) return QImage();
    QImage out(area, QImage::Format_RGB32);
    out.fill(Qt::black);
    const int w = area.width() - 2 * kPreviewBorder, h = area.height() - 2 * kPreviewBorder;
    if (!frame || !frame->IsValid() || w <= 0 || h <= 0) return out;
    PaintTarget target;
    // The stretch writes straight into the QImage's bits; RGB32 has 4 bytes per pixel, so the
    // stride is bytesPerLine / 4.
    target.pixels = reinterpret_cast<uint32_t*>(out.bits());
    target.width = area.width();
    target.height = area.height();
    target.stride = out.bytesPerLine() / 4;
    frame->Stretch(target, kPreviewBorder, kPreviewBorder, w, h);
    return out;
}

class CPasteDialog::PreviewArea : public QWidget {
public:
    PreviewArea(const CPasteDialog& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog)
    {
        setMinimumSize(kPreviewSide, kPreviewSide);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QImage Picture() const
    {
        // Rebuilt at each paint from the dialog's present index; an index outside the pictures
        // shows black.
        const std::vector<Raster>& frames = dialog_.Frames();
        const int i = dialog_.FrameIndex();
        return PastePreview(i >= 0 && size_t(i) < frames.size() ? &frames[size_t(i)] : nullptr, size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, Picture());
    }

private:
    const CPasteDialog& dialog_;
};

CPasteDialog::CPasteDialog(std::vector<Raster> frames, uint32_t allowed, QWidget* parent)
    : QDialog(parent), frames_(std::move(frames)), allowed_(allowed & ((1u << kPasteOptionCount) - 1))
{
    setWindowTitle(QStringLiteral("Paste"));
    auto* layout = new QVBoxLayout(this);

    auto* ways = new QGroupBox(this);
    auto* waysLayout = new QVBoxLayout(ways);
    auto* wayGroup = new QButtonGroup(this);
    for (int option = 0; option < kPasteOptionCount; ++option) {
        options_[option] = new QRadioButton(PasteOptionText(option), ways);
        options_[option]->setEnabled((allowed_ & PasteBit(option)) != 0);
        wayGroup->addButton(options_[option], option);
        waysLayout->addWidget(options_[option]);
    }
    // Checks the first allowed option; when none is allowed nothing is checked and OK stays
    // disabled.
    for (int option = 0; option < kPasteOptionCount; ++option) {
        if (allowed_ & PasteBit(option)) {
            options_[option]->setChecked(true);
            break;
        }
    }
    layout->addWidget(ways);

    auto* which = new QHBoxLayout;
    all_ = new QRadioButton(QStringLiteral("All Images"), this);
    one_ = new QRadioButton(QStringLiteral("Image number "), this);
    auto* whichGroup = new QButtonGroup(this);
    whichGroup->addButton(all_);
    whichGroup->addButton(one_);
    all_->setChecked(true);
    spin_ = new QSpinBox(this);
    // The range is 0 to count - 1, with the count clamped to int; with no pictures it is 0 to 0.
    spin_->setRange(0, std::max(0, int(std::min<size_t>(frames_.size(), size_t(INT32_MAX))) - 1));
    // Below the first picture comes the last, past the last the first.
    spin_->setWrapping(true);
    spin_->setValue(0);
    which->addWidget(all_);
    which->addWidget(one_);
    which->addWidget(spin_);
    which->addStretch(1);
    layout->addLayout(which);

    preview_ = new PreviewArea(*this, this);
    layout->addWidget(preview_, 1);
    // Each spin change repaints the preview with the newly picked picture.
    connect(spin_, &QSpinBox::valueChanged, preview_, [this] { preview_->update(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(allowed_ != 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CPasteDialog::~CPasteDialog() = default;

int CPasteDialog::Option() const
{
    // Checks the bit again, so a checked button for an option that is not allowed never counts; -1
    // when none is found.
    for (int option = 0; option < kPasteOptionCount; ++option)
        if (options_[option]->isChecked() && (allowed_ & PasteBit(option))) return option;
    return -1;
}

bool CPasteDialog::AllImages() const { return all_->isChecked(); }

// -1 with no pictures, whatever the spin shows.
int CPasteDialog::FrameIndex() const { return frames_.empty() ? -1 : spin_->value(); }

bool CPasteDialog::Choose(int option, std::optional<int> frame)
{
    // Both checks run before anything changes, so a rejected call leaves the dialog as it was.
    if (option < 0 || option >= kPasteOptionCount || !(allowed_ & PasteBit(option))) return false;
    if (frame && (*frame < 0 || size_t(*frame) >= frames_.size())) return false;
    options_[option]->setChecked(true);
    if (frame) {
        one_->setChecked(true);
        spin_->setValue(*frame);
    } else {
        all_->setChecked(true);
    }
    return true;
}

void CPasteDialog::StepFrame(int steps)
{
    // One arrow click at a time: each wraps at its own end.
    for (; steps > 0; --steps) spin_->stepBy(1);
    for (; steps < 0; ++steps) spin_->stepBy(-1);
}

QRadioButton* CPasteDialog::OptionButton(int option) const
{
    // Null for an index outside the options.
    return option >= 0 && option < kPasteOptionCount ? options_[option] : nullptr;
}

QImage CPasteDialog::PreviewPicture() const { return preview_->Picture(); }

std::vector<Raster> CPasteDialog::TakeFrames()
{
    std::vector<Raster> out;
    const int i = FrameIndex();
    // All pictures, or no valid index: the whole vector moves out. Otherwise only the chosen
    // picture is moved out.
    if (AllImages() || i < 0) {
        out = std::move(frames_);
    } else {
        out.push_back(std::move(frames_[size_t(i)]));
    }
    // Clearing leaves a known empty state, so Frames is empty afterwards and the preview shows
    // black.
    frames_.clear();
    return out;
}

} // namespace vex
