#pragma once
// The Gamma page of the colour transform sheet: one factor from 0 to 10.

#include <vector>

#include <QString>
#include <QWidget>

#include "editor/dialogs/transform/TransformPage.h"

namespace vex {

// The gamma a slider position stands for: the position times 10/255 as a
// single-precision factor, so 30 gives 1.1764706 and 255 gives 10.
float GammaOfPosition(int position);

class CGamma : public CTransformPage {
    Q_OBJECT
public:
    explicit CGamma(QWidget* parent = nullptr) : CTransformPage(kGammaPage, parent) {}
    float Gamma() const { return GammaOfPosition(Position(0)); }

protected:
    QString Shown(int i) const override;
    std::vector<proc::ParamValue> Arguments() const override;
};

} // namespace vex
