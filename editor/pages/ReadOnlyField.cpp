/*
 * Builds the pages' value fields: a read-only line edit with an object name, focused only by
 * clicking so its text can still be selected.
 */
#include "editor/pages/ReadOnlyField.h"

#include <QLatin1String>
#include <QLineEdit>
#include <QWidget>

namespace vex {

QLineEdit* MakeReadOnlyField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

} // namespace vex
