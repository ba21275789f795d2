#pragma once
// The Colorize Basic page of the colour transform sheet: hue and saturation.

#include <QWidget>

#include "editor/dialogs/transform/TransformPage.h"

namespace vex {

class CColorize : public CTransformPage {
    Q_OBJECT
public:
    explicit CColorize(QWidget* parent = nullptr) : CTransformPage(kColorizePage, parent) {}
};

} // namespace vex
