/*
 * Keeps the Resize dialog's measures in step and checks the result. ResizeFields holds every
 * measure; each edit or step changes one of them, Recompute turns that change into a pixel size
 * and rebuilds inches and centimetres from the pixels, and KeepAspect may then make the other side
 * follow. The dialog routes each field's signal into those calls, and Show then writes every field
 * back from ResizeFields. Apply checks the pixel size against 1 and the Resize operation's largest
 * width, closing when it fits and otherwise going back to the opening values.
 */
#include "editor/dialogs/ResizeDialog.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/OperationParam.h"
#include "editor/dialogs/PromptingDialog.h"

namespace vex {
namespace {

// Centimetres are turned into inches with this before being multiplied by the resolution; the way
// back from inches to centimetres uses kCmPerInch.
constexpr double kInchesPerCm = 0.39370078740157477;
constexpr double kCmPerInch = 2.54;
// The index of the "1" entry in kMultiples, so the dialog opens at the starting size.
constexpr int kStartMultiply = 4;

struct Multiple {
    const char* name;
    double factor;
};
// Listed in the order StepMultiply walks; index 4 must stay the factor 1 entry that kStartMultiply
// points at.
constexpr Multiple kMultiples[kMultiplyCount] = {
    {"1/5", 0.2}, {"1/4", 0.25}, {"1/3", 1.0 / 3.0}, {"1/2", 0.5}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
};

// A pixel count from a measure: truncated, and held below a bound far past
// the largest side so that a huge entry still reads as too large.
uint64_t ToPixels(double v)
{
    constexpr double kCeiling = 1e12;
    // NaN, infinities, zero and negatives all give 0, which Apply rejects as below 1x1; the min
    // keeps the cast to uint64_t in range. Example: 239.9 becomes 239.
    if (!std::isfinite(v) || v <= 0) return 0;
    return static_cast<uint64_t>(std::min(v, kCeiling));
}

// The bound of the Resize operation's width parameter serves for both sides.
int64_t LargestSide() { return ParamMax(OperationParam("Resize", "width")); }

} // namespace

// An index outside the table gives an empty name and a factor of 0 instead of reading past the
// end.
const char* MultiplyName(int index) { return index >= 0 && index < kMultiplyCount ? kMultiples[index].name : ""; }
double MultiplyFactor(int index) { return index >= 0 && index < kMultiplyCount ? kMultiples[index].factor : 0; }

ResizeFields ResizeFields::Start(uint32_t width, uint32_t height, uint32_t dpiX, uint32_t dpiY)
{
    ResizeFields f;
    // Resolutions are held at 1 or more so inches and centimetres, which divide by them, stay
    // finite.
    f.resolutionX = std::max<uint32_t>(1, dpiX);
    f.resolutionY = std::max<uint32_t>(1, dpiY);
    f.width = f.startWidth = width;
    f.height = f.startHeight = height;
    // Index 4 has factor 1, and Recompute(Pixels) keeps the given size and only fills inches and
    // centimetres.
    f.multiply = kStartMultiply;
    f.factor = MultiplyFactor(kStartMultiply);
    f.Recompute(Pixels);
    return f;
}

void ResizeFields::Recompute(Field field)
{
    resolutionX = std::max<uint32_t>(1, resolutionX);
    resolutionY = std::max<uint32_t>(1, resolutionY);
    switch (field) {
    // Example: 2.5 inches at 96 dpi gives 240 pixels; the lines after the switch then set inches
    // back to 240 / 96 = 2.5 and centimetres to 6.35.
    case Inches:
        width = ToPixels(resolutionX * inchesX);
        height = ToPixels(resolutionY * inchesY);
        break;
    case Centimetres:
        width = ToPixels(cmX * kInchesPerCm * resolutionX);
        height = ToPixels(cmY * kInchesPerCm * resolutionY);
        break;
    // The factor applies to the size the dialog opened with, so 1/2 of a 640x480 start gives
    // 320x240 whatever size was shown before.
    case Multiply:
        width = ToPixels(factor * startWidth);
        height = ToPixels(factor * startHeight);
        break;
    // A new resolution keeps the pixel size and only changes the inches and centimetres those
    // pixels measure.
    case Pixels:
    case Resolution: break;
    }
    // Inches and centimetres are rebuilt from the truncated pixels, so 2.51 inches at 96 dpi
    // (240.96) becomes 240 pixels and 2.5 inches.
    inchesX = double(width) / resolutionX;
    inchesY = double(height) / resolutionY;
    cmX = inchesX * kCmPerInch;
    cmY = inchesY * kCmPerInch;
}

void ResizeFields::StepMultiply(int delta)
{
    multiply += delta;
    // Stepping past either end lands on index 0, "1/5", rather than wrapping to the far end.
    if (multiply < 0 || multiply >= kMultiplyCount) multiply = 0;
    factor = MultiplyFactor(multiply);
    Recompute(Multiply);
}

std::optional<double> ParseFactor(const QString& text)
{
    QString t = text.trimmed();
    double scale = 1;
    // A trailing percent sign scales the value by 0.01, so "150%" gives 1.5 and "1/2%" gives
    // 0.005.
    if (t.endsWith(QLatin1Char('%'))) {
        t.chop(1);
        scale = 0.01;
    }
    bool ok = false;
    double value = 0;
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    // A fraction needs both parts to parse and a non-zero denominator; "1/3" gives about 0.3333.
    if (slash >= 0) {
        bool okDen = false;
        const double num = t.left(slash).trimmed().toDouble(&ok);
        const double den = t.mid(slash + 1).trimmed().toDouble(&okDen);
        ok = ok && okDen && den != 0;
        if (ok) value = num / den;
    } else {
        value = t.toDouble(&ok);
    }
    value *= scale;
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

bool ResizeFields::TypeMultiply(const QString& text)
{
    const std::optional<double> typed = ParseFactor(text);
    if (!typed) return false;
    factor = *typed;
    Recompute(Multiply);
    return true;
}

void ResizeFields::KeepAspect(bool fromWidth)
{
    // With a zero starting side there is no proportion to keep, so nothing changes.
    if (startWidth == 0 || startHeight == 0) return;
    const auto follow = [](uint64_t side, uint32_t from, uint32_t to) -> uint64_t {
        if (side == 0) return 0;
        // Rounds to nearest and keeps at least 1 pixel unless the leading side is 0. Example: from
        // 640x480, a width of 320 gives floor(240 + 0.5) = 240, and a width of 1 gives floor(0.75
        // + 0.5) = 1.
        return std::max<uint64_t>(1, ToPixels(std::floor(double(side) * to / from + 0.5)));
    };
    if (fromWidth) height = follow(width, startWidth, startHeight);
    else width = follow(height, startHeight, startWidth);
    Recompute(Pixels);
}

// start_ is copied from fields_ in the initialiser list, which works because fields_ is declared
// first; Reset and a failed Apply return to this copy.
CResizeDialog::CResizeDialog(uint32_t width, uint32_t height, uint32_t dpiX, uint32_t dpiY, QWidget* parent)
    : CPromptingDialog(parent), fields_(ResizeFields::Start(width, height, dpiX, dpiY)), start_(fields_)
{
    setWindowTitle(QStringLiteral("Resize"));
    auto* grid = new QGridLayout;
    const char* rows[] = {"Resolution", "Pixels", "Inches", "Centimeters"};
    grid->addWidget(new QLabel(QStringLiteral("Width"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height"), this), 0, 2);
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[r]), this), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            // Edit(r * 2 + c) follows the Edit enum's order: row 0 is ResX and ResY, row 1 pixels,
            // row 2 inches, row 3 centimetres, so the enum and the rows array must change
            // together.
            const Edit e = Edit(r * 2 + c);
            edits_[size_t(e)] = new CNumberField(this, false);
            grid->addWidget(edits_[size_t(e)], r + 1, c + 1);
            connect(edits_[size_t(e)], &CNumberField::Edited, this, [this, e](const QString& t) { Typed(e, t); });
        }
    }
    multiply_ = new CNumberField(this);
    grid->addWidget(new QLabel(QStringLiteral("Multiply"), this), 5, 0);
    grid->addWidget(multiply_, 5, 1);
    connect(multiply_, &CNumberField::Stepped, this, [this](int d) {
        fields_.StepMultiply(d);
        Show();
    });
    connect(multiply_, &CNumberField::Edited, this, [this](const QString& t) {
        if (!fields_.TypeMultiply(t)) return;
        // The field keeps the user's text while the others follow.
        const QString kept = multiply_->Text();
        Show();
        multiply_->SetText(kept);
    });
    aspect_ = new QCheckBox(QStringLiteral("&Keep proportions"), this);
    aspect_->setChecked(true);
    grid->addWidget(aspect_, 6, 0, 1, 3);
    // Only ticking the lock reshapes the size, making the height follow the current width;
    // unticking leaves the size as it is.
    connect(aspect_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        fields_.KeepAspect(true);
        Show();
    });

    auto* methodBox = new QGroupBox(QStringLiteral("Method"), this);
    auto* methodRows = new QVBoxLayout(methodBox);
    auto* group = new QButtonGroup(this);
    const char* names[] = {"Bilinear", "Nearest Pixel", "Bicubic (best)"};
    for (int m = 0; m < 3; ++m) {
        methods_[size_t(m)] = new QRadioButton(QString::fromLatin1(names[m]), methodBox);
        // The button ids 0..2 are both the values stored in fields_.method and the indexes into
        // methods_; the default method 2 selects the bicubic button.
        group->addButton(methods_[size_t(m)], m);
        methodRows->addWidget(methods_[size_t(m)]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int m) { fields_.method = m; });

    auto* note = new QLabel(QStringLiteral("Images are resized in pixels; other measures\nare approximate."), this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply->setDefault(true);
    QPushButton* reset = buttons->addButton(QStringLiteral("&Reset"), QDialogButtonBox::ResetRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Apply is wired to the button itself, not to the box's accepted signal, so an invalid size
    // can keep the dialog open.
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(methodBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(buttons);
    Show();
}

void CResizeDialog::Typed(Edit e, const QString& text)
{
    ResizeFields::Field changed = ResizeFields::Pixels;
    switch (e) {
    case ResX:
    case ResY: {
        const auto v = ParseWholeNumber(text, false);
        // A resolution below 1 would make every other measure infinite.
        const uint32_t dpi = uint32_t(std::clamp<int64_t>(v.value_or(1), 1, UINT32_MAX));
        (e == ResX ? fields_.resolutionX : fields_.resolutionY) = dpi;
        changed = ResizeFields::Resolution;
        break;
    }
    case WidthPx:
    case HeightPx:
        (e == WidthPx ? fields_.width : fields_.height) = uint64_t(std::max<int64_t>(0, ParseWholeNumber(text, false).value_or(0)));
        break;
    case WidthIn:
    case HeightIn:
    case WidthCm:
    case HeightCm: {
        // A measure that is not a finite, non-negative number changes nothing.
        const auto v = ParseSize(text);
        if (!v) return;
        const bool inches = e == WidthIn || e == HeightIn;
        const bool x = e == WidthIn || e == WidthCm;
        double& target = inches ? (x ? fields_.inchesX : fields_.inchesY) : (x ? fields_.cmX : fields_.cmY);
        target = *v;
        changed = inches ? ResizeFields::Inches : ResizeFields::Centimetres;
        break;
    }
    }
    fields_.Recompute(changed);
    // A resolution edit never reshapes the size; any other edit with the lock ticked makes the
    // other side follow the edited one.
    if (aspect_->isChecked() && changed != ResizeFields::Resolution) {
        const bool fromWidth = e == WidthPx || e == WidthIn || e == WidthCm;
        fields_.KeepAspect(fromWidth);
    }
    // The field being typed in keeps the user's text.
    const QString kept = edits_[size_t(e)]->Text();
    // Show rewrites every field from the numbers, which would replace a half-typed entry with its
    // formatted form, so the edited field gets its own text back afterwards.
    Show();
    edits_[size_t(e)]->SetText(kept);
}

void CResizeDialog::Show()
{
    const auto measure = [](double v) { return QString::number(v, 'f', 4); };
    edits_[ResX]->SetValue(fields_.resolutionX);
    edits_[ResY]->SetValue(fields_.resolutionY);
    edits_[WidthPx]->SetValue(int64_t(fields_.width));
    edits_[HeightPx]->SetValue(int64_t(fields_.height));
    edits_[WidthIn]->SetText(measure(fields_.inchesX));
    edits_[HeightIn]->SetText(measure(fields_.inchesY));
    edits_[WidthCm]->SetText(measure(fields_.cmX));
    edits_[HeightCm]->SetText(measure(fields_.cmY));
    // A factor equal to the table entry at multiply shows that entry's name, such as "1/3"; a
    // typed factor that differs shows as a number with six significant digits.
    multiply_->SetText(fields_.factor == MultiplyFactor(fields_.multiply)
                           ? QString::fromLatin1(MultiplyName(fields_.multiply))
                           : QString::number(fields_.factor, 'g', 6));
    methods_[size_t(fields_.method)]->setChecked(true);
}

void CResizeDialog::Reset()
{
    fields_ = start_;
    Show();
}

bool CResizeDialog::Apply()
{
    // Brings inches and centimetres in line with the final pixel size before the size is checked.
    fields_.Recompute(ResizeFields::Pixels);
    const int64_t largest = LargestSide();
    QString why;
    if (fields_.width == 0 || fields_.height == 0)
        why = QStringLiteral("The minimum possible size is 1x1 pixel.\nPlease select a valid size.");
    else if (fields_.width > uint64_t(largest) || fields_.height > uint64_t(largest))
        why = QStringLiteral("The largest possible size is %1x%1 pixels.\nPlease select a valid size.").arg(largest);
    if (why.isEmpty()) {
        Show();
        accept();
        return true;
    }
    // On a bad size every field goes back to its opening value before the message is shown, and
    // the dialog stays open.
    Reset();
    Tell(why, QStringLiteral("Invalid Size"));
    return false;
}

} // namespace vex
