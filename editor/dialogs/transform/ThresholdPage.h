#pragma once
// The Threshold page of the colour transform sheet: one level.

#include <QWidget>

#include "editor/dialogs/transform/TransformPage.h"

namespace vex {

class CThresholdPage : public CTransformPage {
    Q_OBJECT
public:
    explicit CThresholdPage(QWidget* parent = nullptr) : CTransformPage(kThresholdPage, parent) {}
};

} // namespace vex
