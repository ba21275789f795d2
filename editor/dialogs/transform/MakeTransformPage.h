#pragma once
// Makes the colour transform sheet's pages.

#include <QWidget>

#include "editor/dialogs/transform/TransformPage.h"

namespace vex {

// The page of `index` (one of TransformPageIndex), its texts written.
CTransformPage* MakeTransformPage(int index, QWidget* parent);

} // namespace vex
