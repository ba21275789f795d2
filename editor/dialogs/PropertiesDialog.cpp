/*
 * Edits a copy of the image's frames around one frame: its delay, its position among the frames
 * and its bit depth. Each step changes frames_ in place, sets changed_ and calls Show, which
 * refreshes every field from frames_, index_ and selected_. A depth choice only waits in selected_
 * until Apply converts the frame. Accepting the dialog applies a choice still waiting, in done;
 * cancelling does not.
 */
#include "editor/dialogs/PropertiesDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/dialogs/FrameRateDialog.h"
#include "editor/dialogs/PromptingDialog.h"
#include "editor/IconView.h"
#include "image/ShownDepth.h"

namespace vex {
namespace {

constexpr uint32_t kDepths[] = {1, 4, 8, 24, 32};
// The outer arrow pair steps the delay by this much, and the inner pair by 1.
constexpr int kRateCoarse = 10;

// The depth as chosen: a 24-bit frame with alpha is 32.
uint32_t ShownDepthOf(const CEditableImage& frames, int32_t index)
{
    const CFrameImage* frame = frames.GetFrame(index);
    // An index with no frame gives 0, which matches none of kDepths.
    return frame ? ShownBpp(*frame) : 0;
}

// Builds an up and a down arrow that auto-repeat while held and call step with +1 and -1.
QWidget* Arrows(QWidget* parent, const std::function<void(int)>& step)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int d : {1, -1}) {
        auto* b = new QToolButton(box);
        b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        QObject::connect(b, &QToolButton::clicked, box, [step, d] { step(d); });
        column->addWidget(b);
    }
    return box;
}

} // namespace

void CPropertiesDialog::TellInvalid(const PromptFunction& prompt, QWidget* parent)
{
    const PromptRequest r{QStringLiteral("The image appears to be invalid.\nYou might want to close this box and try again."),
                          QStringLiteral("Invalid Image."), QMessageBox::Critical, QMessageBox::Ok,
                          QMessageBox::NoButton};
    // Uses the given prompt when there is one, otherwise the real message box.
    if (prompt) prompt(r);
    else ShowPrompt(parent, r);
}

CPropertiesDialog::CPropertiesDialog(CEditableImage frames, int32_t index, QWidget* parent)
    : CPromptingDialog(parent), frames_(std::move(frames)), index_(index), selected_(ShownDepthOf(frames_, index))
{
    setWindowTitle(QStringLiteral("Image Properties"));
    rate_ = new QLineEdit(this);
    rate_->setReadOnly(true);
    position_ = new QLineEdit(this);
    position_->setReadOnly(true);
    count_ = new QLabel(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Frame rate"), this), 0, 0);
    grid->addWidget(rate_, 0, 1);
    grid->addWidget(Arrows(this, [this](int d) { StepRate(d * kRateCoarse); }), 0, 2);
    grid->addWidget(Arrows(this, [this](int d) { StepRate(d); }), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Frame position"), this), 1, 0);
    grid->addWidget(position_, 1, 1);
    grid->addWidget(Arrows(this, [this](int d) { StepPosition(d); }), 1, 2);
    grid->addWidget(count_, 1, 3);

    auto* depthBox = new QGroupBox(QStringLiteral("Bit depth"), this);
    auto* depthRow = new QHBoxLayout(depthBox);
    auto* group = new QButtonGroup(this);
    const char* names[] = {"1", "4", "8 ", "24", "32"};
    for (size_t i = 0; i < std::size(kDepths); ++i) {
        depths_[i] = new QRadioButton(QString::fromLatin1(names[i]), depthBox);
        // Each button's id is its bit count, so idClicked passes the depth straight to
        // ChooseDepth.
        group->addButton(depths_[i], int(kDepths[i]));
        depthRow->addWidget(depths_[i]);
    }
    apply_ = new QPushButton(QStringLiteral("&Apply"), depthBox);
    depthRow->addWidget(apply_);
    connect(group, &QButtonGroup::idClicked, this, [this](int bits) { ChooseDepth(uint32_t(bits)); });
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(depthBox);
    layout->addWidget(buttons);
    Show();
}

QRadioButton* CPropertiesDialog::DepthButton(uint32_t bits) const
{
    for (size_t i = 0; i < std::size(kDepths); ++i)
        if (kDepths[i] == bits) return depths_[i];
    return nullptr;
}

void CPropertiesDialog::Show()
{
    const bool valid = frames_.IsValidIndex(index_);
    // An invalid index shows a delay of 0. The position is shown counting from 1 and is widened
    // first, so index_ + 1 cannot overflow.
    rate_->setText(QString::number(valid ? frames_.GetFrameDelay(index_) : 0));
    position_->setText(QString::number(int64_t{index_} + 1));
    count_->setText(QStringLiteral(" of %1").arg(frames_.GetFrameCount()));
    // Only the button equal to selected_ is checked; a selected_ of 0 leaves none checked.
    for (size_t i = 0; i < std::size(kDepths); ++i) depths_[i]->setChecked(kDepths[i] == selected_);
    // Apply is enabled only when a valid frame has a depth choice that differs from its current
    // one.
    apply_->setEnabled(valid && selected_ != ShownDepthOf(frames_, index_));
}

void CPropertiesDialog::StepRate(int delta)
{
    CFrameImage* frame = frames_.IsValidIndex(index_) ? frames_.GetFrame(index_) : nullptr;
    if (!frame) {
        TellInvalid(nullptr, this);
        Show();
        return;
    }
    // The sum is widened before it is clamped to 0..kMaxFrameDelay. For example, a delay of 5
    // stepped by -10 becomes 0.
    const int64_t delay = std::clamp<int64_t>(int64_t{frame->GetFrameDelay()} + delta, 0, kMaxFrameDelay);
    frame->SetFrameDelay(uint32_t(delay));
    changed_ = true;
    Show();
}

void CPropertiesDialog::StepPosition(int delta)
{
    const int32_t count = frames_.GetFrameCount();
    if (!frames_.IsValidIndex(index_) || count < 1) return;
    // The frame always moves by one place, whatever the size of delta, and wraps at both ends. For
    // example, with 4 frames, index 3 moved up goes to 0.
    int32_t target = index_ + (delta > 0 ? 1 : -1);
    if (target < 0) target = count - 1;
    if (target >= count) target = 0;
    // With a single frame the target equals the index, so nothing moves.
    if (target == index_) return;
    // The frame leaves its place and is put back in at the new one.
    const CFrameImage moved = *std::as_const(frames_).GetFrame(index_);
    // If the removal fails, the frames and the index stay as they were.
    if (!frames_.RemoveRange(index_, index_ + 1)) return;
    frames_.Insert(target, moved);
    index_ = target;
    changed_ = true;
    Show();
}

void CPropertiesDialog::ChooseDepth(uint32_t bits)
{
    selected_ = bits;
    Show();
}

bool CPropertiesDialog::Apply()
{
    const CFrameImage* frame = std::as_const(frames_).GetFrame(index_);
    // Choosing the depth the frame already has is a no-op that returns false.
    if (!frame || selected_ == ShownBpp(*frame)) return false;
    CFrameImage converted(*frame);
    // The conversion works on a copy, so a failure leaves the frame untouched and resets the
    // choice to the frame's current depth.
    if (!ChangeFrameDepth(converted, selected_)) {
        selected_ = ShownBpp(*frame);
        Show();
        return false;
    }
    frames_.SetFrame(index_, std::move(converted));
    changed_ = true;
    Show();
    return true;
}

void CPropertiesDialog::done(int result)
{
    // On acceptance, a depth chosen but not yet applied is applied before the dialog closes; a
    // rejection discards it.
    if (result == Accepted && frames_.IsValidIndex(index_) && selected_ != ShownDepthOf(frames_, index_)) Apply();
    QDialog::done(result);
}

} // namespace vex
