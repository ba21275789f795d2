#pragma once
// The Resize dialog: the new size in pixels, inches or centimetres at a
// resolution, or as a multiple of the starting size, and the resampling
// method. Only the pixel size is used; the other measures follow it.

#include <array>
#include <cstdint>
#include <optional>

#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/PromptingDialog.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace vex {

// The fields of the dialog and the rules that tie them together.
struct ResizeFields {
    enum Field { Pixels, Inches, Centimetres, Resolution, Multiply };

    uint32_t resolutionX = 96, resolutionY = 96;
    uint64_t width = 0, height = 0;
    double inchesX = 0, inchesY = 0;
    double cmX = 0, cmY = 0;
    int multiply = 4;
    // The factor Multiply applies: the table's at `multiply`, or one typed.
    double factor = 1;
    uint32_t startWidth = 0, startHeight = 0;
    int method = 2;

    static ResizeFields Start(uint32_t width, uint32_t height, uint32_t dpiX, uint32_t dpiY);
    // After `field` changed: the pixels it gives, then inches and
    // centimetres from the pixels.
    void Recompute(Field field);
    // A multiply index outside 0..7 becomes 0.
    void StepMultiply(int delta);
    // A typed factor ("2", "1.5", "1/3", "150%"); false, and nothing
    // changes, for anything that is not a positive finite number.
    bool TypeMultiply(const QString& text);
    // The other side follows the width (or the height) in the starting
    // size's proportions.
    void KeepAspect(bool fromWidth);
};

// A factor as typed in the Multiply field; none for anything else.
std::optional<double> ParseFactor(const QString& text);

// The multiply table: its names and factors.
inline constexpr int kMultiplyCount = 8;
const char* MultiplyName(int index);
double MultiplyFactor(int index);

class CResizeDialog : public CPromptingDialog {
    Q_OBJECT
public:
    CResizeDialog(uint32_t width, uint32_t height, uint32_t dpiX, uint32_t dpiY, QWidget* parent = nullptr);

    const ResizeFields& Fields() const { return fields_; }
    // What OK gives: the pixel size and the method.
    uint32_t NewWidth() const { return uint32_t(fields_.width); }
    uint32_t NewHeight() const { return uint32_t(fields_.height); }
    int Method() const { return fields_.method; }

    enum Edit { ResX, ResY, WidthPx, HeightPx, WidthIn, HeightIn, WidthCm, HeightCm };
    CNumberField* Field(Edit e) const { return edits_[size_t(e)]; }
    CNumberField* MultiplyField() const { return multiply_; }
    // Ticked (the default): a typed width or height keeps the proportions.
    QCheckBox* AspectLock() const { return aspect_; }
    QRadioButton* MethodButton(int method) const { return methods_[size_t(method)]; }
    // "Apply": closes with the size when it is valid, else restores the
    // start values, tells why and stays open. True when it closed.
    bool Apply();
    void Reset();

private:
    void Typed(Edit e, const QString& text);
    void Show();

    ResizeFields fields_;
    ResizeFields start_;
    std::array<CNumberField*, 8> edits_{};
    CNumberField* multiply_ = nullptr;
    QCheckBox* aspect_ = nullptr;
    std::array<QRadioButton*, 3> methods_{};
};

} // namespace vex
