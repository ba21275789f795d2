// The line and fill style page: three rows of swatches that set the tools'
// pen width, fill style and eraser size.

#include "editor/pages/ToolBarSubDraw.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/ToolSettings.h"
#include "editor/pages/StyleSwatch.h"

namespace vex {

CToolBarSubDraw::CToolBarSubDraw(CToolSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("LineStylePage"));
    auto* page = new QVBoxLayout(this);
    // Each group is a titled box holding a horizontal row, added to the page in call order; the
    // returned pair lets the swatches go into the box's row.
    const auto group = [this, page](const char* title) {
        auto* box = new QGroupBox(QLatin1String(title), this);
        auto* row = new QHBoxLayout(box);
        row->setSpacing(2);
        page->addWidget(box);
        return std::pair{box, row};
    };
    const auto add = [this](std::pair<QGroupBox*, QHBoxLayout*> g, CStyleSwatch::Kind kind, int value,
                            const QString& name, const QString& tip) {
        // Parenting each swatch to its group box confines auto-exclusive checking to that box, so
        // one pen, one fill and one eraser swatch can be checked at the same time.
        auto* s = new CStyleSwatch(kind, value, settings_, g.first);
        s->setObjectName(name);
        s->setToolTip(tip);
        s->setAccessibleName(tip);
        // clicked comes from the user or click(), not from setChecked, so ShowValues checking
        // swatches does not loop back into Choose.
        connect(s, &CStyleSwatch::clicked, this, [this, s] { Choose(s); });
        g.second->addWidget(s);
        return s;
    };

    const auto line = group("Line");
    // Pen widths run 1..5 and sit at index w - 1, so width 1 is pens_[0]; fills and erasers use
    // their value directly as the index.
    for (int w = 1; w <= 5; ++w)
        pens_[size_t(w - 1)] = add(line, CStyleSwatch::Kind::Pen, w, QStringLiteral("pen%1").arg(w),
                                   QStringLiteral("Pen width %1").arg(w));
    // The stretch keeps the fixed-size swatches packed at the left of the row.
    line.second->addStretch(1);

    const auto fill = group("Fill Style");
    const char* fillTips[] = {"No fill", "Fill with the background colour", "Fill with the foreground colour"};
    // Fill values match the swatch painting: 0 draws an empty box, 1 fills it with the background
    // colour, 2 with the foreground colour.
    for (int f = 0; f < 3; ++f)
        fills_[size_t(f)] = add(fill, CStyleSwatch::Kind::Fill, f, QStringLiteral("fill%1").arg(f),
                                QLatin1String(fillTips[f]));
    fill.second->addStretch(1);

    const auto eraser = group("Eraser");
    // An eraser swatch of value e draws a square of side 2 * (e + 2): 4 pixels for size 0, up to
    // 10 for size 3.
    for (int e = 0; e < 4; ++e)
        erasers_[size_t(e)] = add(eraser, CStyleSwatch::Kind::Eraser, e, QStringLiteral("eraser%1").arg(e),
                                  QStringLiteral("Eraser size %1").arg(e));
    eraser.second->addStretch(1);

    // How a colour with alpha meets the pixels it is painted on.
    const auto alpha = group("Alpha");
    replace_ = new QRadioButton(QStringLiteral("&Replace"), alpha.first);
    replace_->setObjectName(QStringLiteral("alphaReplace"));
    replace_->setToolTip(QStringLiteral("Write the colour and its alpha as they are"));
    blend_ = new QRadioButton(QStringLiteral("&Blend over"), alpha.first);
    blend_->setObjectName(QStringLiteral("alphaBlend"));
    blend_->setToolTip(QStringLiteral("Paint the colour over the pixels, as through tinted glass"));
    // The radio buttons write to the settings only on a click; ShowValues sets them from
    // BlendOver, and as siblings in one box they exclude each other.
    connect(replace_, &QRadioButton::clicked, this, [this] { settings_.SetBlendOver(false); });
    connect(blend_, &QRadioButton::clicked, this, [this] { settings_.SetBlendOver(true); });
    alpha.second->addWidget(replace_);
    alpha.second->addWidget(blend_);
    alpha.second->addStretch(1);
    page->addStretch(1);

    // Any settings change, colours included, re-syncs the page, which keeps the fill swatches'
    // colours current.
    connect(&settings_, &CToolSettings::Changed, this, &CToolBarSubDraw::ShowValues);
    ShowValues();
}

// Out-of-range arguments give null instead of reading past the arrays.
CStyleSwatch* CToolBarSubDraw::PenSwatch(int w) const { return w >= 1 && w <= 5 ? pens_[size_t(w - 1)] : nullptr; }

CStyleSwatch* CToolBarSubDraw::FillSwatch(int f) const { return f >= 0 && f < 3 ? fills_[size_t(f)] : nullptr; }

CStyleSwatch* CToolBarSubDraw::EraserSwatch(int e) const { return e >= 0 && e < 4 ? erasers_[size_t(e)] : nullptr; }

void CToolBarSubDraw::Choose(CStyleSwatch* s)
{
    switch (s->GetKind()) {
    case CStyleSwatch::Kind::Pen: settings_.SetPenWidth(s->Value()); break;
    case CStyleSwatch::Kind::Fill: settings_.SetFillMode(s->Value()); break;
    case CStyleSwatch::Kind::Eraser: settings_.SetEraserSize(s->Value()); break;
    }
    // Re-syncs every row from the settings right after the set.
    ShowValues();
}

void CToolBarSubDraw::ShowValues()
{
    // Each row is checked against the stored value, so a value set elsewhere shows here too.
    for (CStyleSwatch* s : pens_) s->setChecked(s->Value() == settings_.PenWidth());
    for (CStyleSwatch* s : fills_) {
        s->setChecked(s->Value() == settings_.FillMode());
        s->update(); // the fill swatches show the current colours
    }
    for (CStyleSwatch* s : erasers_) s->setChecked(s->Value() == settings_.EraserSize());
    replace_->setChecked(!settings_.BlendOver());
    blend_->setChecked(settings_.BlendOver());
}

} // namespace vex
