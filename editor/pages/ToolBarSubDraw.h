#pragma once
// The line and fill style page ("Sub-Draw") of the tool sheet: pen width
// 1..5, fill style (none, background colour, foreground colour) and eraser
// size 0..3, each chosen by clicking a swatch that shows it.

#include <array>

#include <QWidget>

#include "editor/pages/StyleSwatch.h"

class QRadioButton;

namespace vex {

class CToolSettings;

class CToolBarSubDraw : public QWidget {
    Q_OBJECT
public:
    CToolBarSubDraw(CToolSettings& settings, QWidget* parent);

    // Pen width w (1..5), fill style f (0..2), eraser size e (0..3).
    CStyleSwatch* PenSwatch(int w) const;
    CStyleSwatch* FillSwatch(int f) const;
    CStyleSwatch* EraserSwatch(int e) const;
    QRadioButton* ReplaceButton() const { return replace_; }
    QRadioButton* BlendButton() const { return blend_; }

private:
    void Choose(CStyleSwatch* swatch);
    // The swatches show the settings' values (and the colours of the fill styles).
    void ShowValues();

    CToolSettings& settings_;
    std::array<CStyleSwatch*, 5> pens_{};
    std::array<CStyleSwatch*, 3> fills_{};
    std::array<CStyleSwatch*, 4> erasers_{};
    QRadioButton* replace_ = nullptr;
    QRadioButton* blend_ = nullptr;
};

} // namespace vex
