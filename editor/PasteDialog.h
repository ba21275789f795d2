#pragma once
// The Paste dialog: how pasted or dropped pictures are used. It offers the
// ways the caller allows, all the pictures or one of them (picked with a spin
// button that wraps both ways), and a preview of the picked one. It owns the
// pictures until it closes.

#include <cstdint>
#include <optional>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include "image/Raster.h"

class QRadioButton;
class QSpinBox;

namespace vex {

// The ways of using pasted pictures, in the dialog's order.
enum PasteOption : int {
    kPasteAsTemplate = 0,
    kPasteToNewImage = 1,
    kPasteToNewFrames = 2,
    kPasteAndOpenFile = 3,
    kPasteOverCurrent = 4,
};
inline constexpr int kPasteOptionCount = 5;
constexpr uint32_t PasteBit(int option) { return 1u << option; }
QString PasteOptionText(int option);

// Pictures to paste and the file they were read from, if any.
struct PasteSource {
    std::vector<Raster> frames;
    std::optional<QString> path;
};

// The picture area: `frame` stretched inside a 3-pixel black frame.
QImage PastePreview(const Raster* frame, QSize area);

class CPasteDialog : public QDialog {
    Q_OBJECT
public:
    // `allowed` holds the bits of the offered options; the dialog starts on
    // the first of them with "All Images" and picture 0.
    CPasteDialog(std::vector<Raster> frames, uint32_t allowed, QWidget* parent = nullptr);
    ~CPasteDialog() override;

    uint32_t AllowedOptions() const { return allowed_; }
    // The chosen option, -1 when none is offered.
    int Option() const;
    // "All Images" (true) or "Image number " (false).
    bool AllImages() const;
    // The picture the spin button shows, counted from 0.
    int FrameIndex() const;
    const std::vector<Raster>& Frames() const { return frames_; }

    // Chooses as the user would: an offered option and either every picture
    // (no index) or the one at `frame`. False, changing nothing, for an
    // option not offered or an index outside the pictures.
    bool Choose(int option, std::optional<int> frame);
    // The spin button's arrows, `steps` times (negative: down).
    void StepFrame(int steps);

    QRadioButton* OptionButton(int option) const;
    QRadioButton* AllImagesButton() const { return all_; }
    QRadioButton* ImageNumberButton() const { return one_; }
    QSpinBox* FrameSpin() const { return spin_; }
    // What the picture area shows at its present size.
    QImage PreviewPicture() const;

    // The pictures to use after OK: all of them, or only a copy of the
    // chosen one; the dialog keeps none.
    std::vector<Raster> TakeFrames();

private:
    class PreviewArea;

    std::vector<Raster> frames_;
    uint32_t allowed_ = 0;
    QRadioButton* options_[kPasteOptionCount] = {};
    QRadioButton* all_ = nullptr;
    QRadioButton* one_ = nullptr;
    QSpinBox* spin_ = nullptr;
    PreviewArea* preview_ = nullptr;
};

} // namespace vex
