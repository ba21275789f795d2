#pragma once
// The Colorize page of the colour transform sheet: red, green and blue.

#include <QWidget>

#include "editor/dialogs/transform/TransformPage.h"

namespace vex {

class CColorizeRGB : public CTransformPage {
    Q_OBJECT
public:
    explicit CColorizeRGB(QWidget* parent = nullptr) : CTransformPage(kColorizeRgbPage, parent) {}
};

} // namespace vex
