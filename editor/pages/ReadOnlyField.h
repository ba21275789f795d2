#pragma once
// The value fields of the tool sheet's information pages.

class QLineEdit;
class QWidget;

namespace vex {

// A value field of the pages: read-only, selectable, named for lookups.
QLineEdit* MakeReadOnlyField(QWidget* parent, const char* name);

} // namespace vex
