#pragma once
// The choice of how large a picture pixel prints: fit to page, actual pixels
// or a size per pixel in millimetres. Shared by the print dialog's tab and
// the preview's tool bar.

#include <QWidget>

#include "printing/PrintLayout.h"

class QComboBox;
class QDoubleSpinBox;

namespace vex {

class CPrintScaleBox : public QWidget {
    Q_OBJECT
public:
    explicit CPrintScaleBox(QWidget* parent = nullptr);

    PrintScale Scale() const;
    // Shows a scale without telling it as a change.
    void SetScale(const PrintScale& scale);

    QComboBox* Choices() const { return choices_; }
    QDoubleSpinBox* PixelSize() const { return pixelSize_; }

signals:
    void ScaleChanged();

private:
    void Follow();

    QComboBox* choices_;
    QDoubleSpinBox* pixelSize_;
};

} // namespace vex
