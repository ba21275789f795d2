/*
 * Holds the dialogs' shared helpers: a replaceable runner for modal dialogs, lookups of operation
 * parameters and their whole-number bounds, strict number parsing, a number field with optional
 * step arrows, and the prompting dialog's message routine. RunModalDialog and
 * CPromptingDialog::Tell each use an installed hook when there is one and otherwise fall back to
 * the real Qt behaviour.
 */
#include "editor/dialogs/DialogSupport.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vex {
namespace {

DialogDriver& Driver()
{
    static DialogDriver driver;
    return driver;
}

} // namespace

int RunModalDialog(QDialog& dialog)
{
    // An empty driver means no hook is installed, so the dialog runs its own event loop.
    if (Driver()) return Driver()(dialog);
    return dialog.exec();
}

void SetDialogDriver(DialogDriver driver) { Driver() = std::move(driver); }

const proc::ParamSpec& OperationParam(const char* operation, const char* name)
{
    if (const proc::OperationSpec* op = proc::FindOperation(operation))
        for (const proc::ParamSpec& p : op->params)
            if (std::string_view(p.name) == name) return p;
    // A dialog naming a parameter the table lacks is a programming error.
    throw std::logic_error(std::string("no parameter ") + operation + "." + name);
}

// Bounds are rounded inward, so a fractional range such as 0.5 to 9.7 yields the whole numbers 1
// to 9.
int64_t ParamMin(const proc::ParamSpec& spec) { return static_cast<int64_t>(std::ceil(spec.min)); }
int64_t ParamMax(const proc::ParamSpec& spec) { return static_cast<int64_t>(std::floor(spec.max)); }

std::optional<int64_t> ParseWholeNumber(const QString& text, bool allowSign)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // With allowSign, one leading sign is consumed; a lone sign then leaves nothing to parse and
    // fails at the next check.
    if (allowSign && i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    if (i == t.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        // QChar::isDigit also accepts non-ASCII digits, so the code-point check limits the input
        // to 0 to 9.
        if (!t[i].isDigit() || t[i].unicode() > 0x7F) return std::nullopt;
        // Refuses the digit before multiplying, so that value * 10 + 9 can never pass the int64
        // maximum.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

std::optional<double> ParseSize(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // NaN, infinities and negative sizes are refused along with unparsable text.
    if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

CNumberField::CNumberField(QWidget* parent, bool withArrows) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edit_ = new QLineEdit(this);
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    row->addWidget(edit_, 1);
    connect(edit_, &QLineEdit::textEdited, this, &CNumberField::Edited);
    connect(edit_, &QLineEdit::editingFinished, this, &CNumberField::Finished);
    if (!withArrows) return;
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        arrows->addWidget(b);
    }
    row->addLayout(arrows);
    connect(up_, &QToolButton::clicked, this, [this] { emit Stepped(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit Stepped(-1); });
}

void CNumberField::SetText(const QString& text)
{
    // Skipping an identical text keeps the caret and the selection where the user left them.
    if (edit_->text() != text) edit_->setText(text);
}

void CNumberField::Type(const QString& text)
{
    // Behaves as typing would: the text is set, then Edited and Finished are emitted in that
    // order, because setText alone never emits textEdited.
    edit_->setText(text);
    emit Edited(text);
    emit Finished();
}

QMessageBox::StandardButton CPromptingDialog::Tell(const QString& text, const QString& caption,
                                                   QMessageBox::Icon icon)
{
    const PromptRequest request{text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton};
    return prompt_ ? prompt_(request) : ShowPrompt(this, request);
}

} // namespace vex
