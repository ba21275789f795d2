/*
 * Builds a number field as a line edit with optional auto-repeating arrow buttons. Typing is
 * forwarded as Edited, leaving the field as Finished, and each arrow click as Stepped with +1 or
 * -1.
 */
#include "editor/dialogs/NumberField.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vex {

CNumberField::CNumberField(QWidget* parent, bool withArrows) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edit_ = new QLineEdit(this);
    // The edit is at least seven zeros wide.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    row->addWidget(edit_, 1);
    connect(edit_, &QLineEdit::textEdited, this, &CNumberField::Edited);
    connect(edit_, &QLineEdit::editingFinished, this, &CNumberField::Finished);
    // Without arrows, up_ and down_ stay null.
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
    // The text is left untouched when it already matches, so a redundant setText does not reset
    // the cursor position.
    if (edit_->text() != text) edit_->setText(text);
}

void CNumberField::Type(const QString& text)
{
    // setText does not emit textEdited, so both signals are emitted here by hand to imitate a user
    // who types and then leaves the field.
    edit_->setText(text);
    emit Edited(text);
    emit Finished();
}

} // namespace vex
