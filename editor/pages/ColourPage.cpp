// The colour editor page: two colours, each kept with its hue, saturation
// and brightness, since a grey or black colour alone no longer tells its hue.

#include "editor/pages/ColourPage.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/ClampedSpin.h"
#include "editor/pages/ColourMapView.h"
#include "editor/pages/ColourSwatch.h"
#include "editor/ToolSettings.h"
#include "image/ColourRef.h"

namespace vex {
namespace {

// Map cell i, j at full brightness. Hue grows 2 per column, and saturation falls from 255 at row 0
// to 0 at the last row; for example, j 48 gives 255 - 12240/95 = 255 - 128 = 127.
Hsb MapHsb(int i, int j)
{
    return Hsb{i * 2, 255 - j * 255 / (kMapRows - 1), 255};
}

QImage MakeColourMap()
{
    // Two pixels wider and taller than the cells, for a one-pixel kMapKey border; RGB32 is opaque,
    // so the view makes the border transparent.
    QImage map(kMapHues + 2, kMapRows + 2, QImage::Format_RGB32);
    map.fill(kMapKey);
    for (int j = 0; j < kMapRows; ++j)
        for (int i = 0; i < kMapHues; ++i) {
            const Rgb8 c = HsbToRgb(MapHsb(i, j));
            // Cells sit at i+1, j+1, leaving the border as filled.
            map.setPixel(i + 1, j + 1, qRgb(c.red, c.green, c.blue));
        }
    return map;
}

} // namespace

// ---- the page ----

const QImage& CToolBarEdit::ColourMap()
{
    // Built once on first use and shared by every page and by PickFromMap.
    static const QImage map = MakeColourMap();
    return map;
}

CToolBarEdit::CToolBarEdit(CToolSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("ColourPage"));
    // Both colours start from the settings, with HSB derived from RGB; after this, hsb_ keeps the
    // values it is given, so a grey or black colour keeps the hue it was given.
    colours_ = {settings_.Foreground(), settings_.Background()};
    for (size_t i = 0; i < 2; ++i) hsb_[i] = RgbToHsb(RgbFromColorRef(colours_[i]));

    auto* page = new QVBoxLayout(this);
    // The page is the map's host; the view calls back into PickFromMap, SetBrightnessFromBar and
    // SetEditedColour.
    map_ = new CColourMapView(*this, ColourMap(), this);
    page->addWidget(map_, 0, Qt::AlignHCenter);

    auto* swatchRow = new QHBoxLayout;
    const char* names[] = {"foreground", "background"};
    const char* texts[] = {"Foreground", "Background"};
    const char* tips[] = {"Colour drawn with: left button on the map", "Colour of fills and erasing: right button on the map"};
    for (size_t i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setText(QLatin1String(texts[i]));
        b->setToolTip(QLatin1String(tips[i]));
        b->setCheckable(true);
        // Checking one swatch unchecks the other; ShowValues also sets the checks to match
        // edited_.
        b->setAutoExclusive(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, [this, i] { SetEditedColour(int(i)); });
        swatches_[i] = b;
        swatchRow->addWidget(b);
    }
    swatchRow->addStretch(1);
    page->addLayout(swatchRow);

    auto* groups = new QHBoxLayout;
    // Builds one group of three labelled spin boxes; each box's change calls the member `edited`
    // with its index 0..2 and the new value.
    const auto makeGroup = [this, groups](const char* title, const std::array<const char*, 3>& labels,
                                          const std::array<int, 3>& maxima, std::array<QSpinBox*, 3>& boxes,
                                          const std::array<const char*, 3>& objectNames, auto edited) {
        auto* box = new QGroupBox(QLatin1String(title), this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 3; ++i) {
            auto* spin = new CClampedSpin(0, maxima[size_t(i)], box);
            spin->setObjectName(QLatin1String(objectNames[size_t(i)]));
            auto* label = new QLabel(QLatin1String(labels[size_t(i)]), box);
            label->setBuddy(spin);
            grid->addWidget(label, i, 0);
            grid->addWidget(spin, i, 1);
            // The connection itself blocks nothing, so ShowValues must block these signals while
            // it writes values.
            connect(spin, &QSpinBox::valueChanged, this, [this, i, edited](int v) { (this->*edited)(i, v); });
            boxes[size_t(i)] = spin;
        }
        groups->addWidget(box);
    };
    makeGroup("RGB Values", {"&Red", "&Green", "&Blue"}, {255, 255, 255}, rgbBoxes_, {"red", "green", "blue"},
              &CToolBarEdit::RgbEdited);
    // Hue runs 0..360; saturation and brightness run 0..255.
    makeGroup("HSB Values", {"&Hue", "&Sat.", "Brigh&t."}, {360, 255, 255}, hsbBoxes_, {"hue", "sat", "bright"},
              &CToolBarEdit::HsbEdited);
    page->addLayout(groups);

    // Alpha: 0 transparent, 255 opaque; painted as is or blended over, by
    // the tool options.
    auto* alphaRow = new QHBoxLayout;
    auto* alphaLabel = new QLabel(QStringLiteral("Al&pha"), this);
    alphaSlider_ = new QSlider(Qt::Horizontal, this);
    alphaSlider_->setObjectName(QStringLiteral("alpha"));
    alphaSlider_->setRange(0, 255);
    alphaBox_ = new CClampedSpin(0, 255, this);
    alphaBox_->setObjectName(QStringLiteral("alphaValue"));
    alphaLabel->setBuddy(alphaSlider_);
    alphaRow->addWidget(alphaLabel);
    alphaRow->addWidget(alphaSlider_, 1);
    alphaRow->addWidget(alphaBox_);
    // Both controls feed AlphaEdited; Store then calls ShowValues, which writes the value back
    // into both with their signals blocked, so they stay in step without looping.
    connect(alphaSlider_, &QSlider::valueChanged, this, &CToolBarEdit::AlphaEdited);
    connect(alphaBox_, &QSpinBox::valueChanged, this, &CToolBarEdit::AlphaEdited);
    page->addLayout(alphaRow);

    auto* hexRow = new QHBoxLayout;
    auto* hexLabel = new QLabel(QStringLiteral("He&x"), this);
    hex_ = new QLineEdit(this);
    hex_->setObjectName(QStringLiteral("hex"));
    hex_->setToolTip(QStringLiteral("#RRGGBBAA or #RRGGBB"));
    hexLabel->setBuddy(hex_);
    hexRow->addWidget(hexLabel);
    hexRow->addWidget(hex_, 1);
    // Read only when editing ends, not on each keystroke.
    connect(hex_, &QLineEdit::editingFinished, this, &CToolBarEdit::HexEdited);
    page->addLayout(hexRow);
    page->addStretch(1);

    // Also fires for this page's own Store; SettingsChanged then finds nothing new.
    connect(&settings_, &CToolSettings::Changed, this, &CToolBarEdit::SettingsChanged);
    ShowValues();
}

void CToolBarEdit::SetEditedColour(int which)
{
    // Any value other than kBackground selects the foreground.
    edited_ = which == kBackground ? kBackground : kForeground;
    ShowValues();
}

bool CToolBarEdit::PickFromMap(QPoint p)
{
    const QImage& map = ColourMap();
    // p is in map-image coordinates; points off the image, or on the border colour read at 0,0,
    // return false with nothing changed.
    if (!map.rect().contains(p)) return false;
    const QRgb picked = map.pixel(p);
    if (picked == map.pixel(0, 0)) return false;
    const size_t e = size_t(edited_);
    Hsb hsb = RgbToHsb(Rgb8{qRed(picked), qGreen(picked), qBlue(picked)});
    // Keeps the edited colour's brightness, since every map cell is at full brightness.
    hsb.brightness = hsb_[e].brightness;
    const Rgb8 colour = HsbToRgb(hsb);
    // The stored HSB is derived again from the final RGB, and the old alpha is kept.
    Store(ColorRefWithAlpha(ColorRefFromRgb(colour), ColorRefAlpha(colours_[e])), RgbToHsb(colour));
    return true;
}

void CToolBarEdit::SetBrightnessFromBar(int y, int barHeight)
{
    // A zero or negative height would divide by zero.
    if (barHeight < 1) return;
    Hsb hsb = hsb_[size_t(edited_)];
    // For example, y 49 on a 98-pixel bar gives 127; values past either end clamp to 0 or 255.
    hsb.brightness = std::clamp(int(255.0 / barHeight * y), 0, 255);
    Store(ColorRefWithAlpha(ColorRefFromRgb(HsbToRgb(hsb)), ColorRefAlpha(colours_[size_t(edited_)])), hsb);
}

void CToolBarEdit::RgbEdited(int component, int value)
{
    // Component 0, 1 or 2 is red, green or blue; the HSB is then derived from the new RGB.
    Rgb8 c = RgbFromColorRef(colours_[size_t(edited_)]);
    (component == 0 ? c.red : component == 1 ? c.green : c.blue) = std::clamp(value, 0, 255);
    Store(ColorRefWithAlpha(ColorRefFromRgb(c), ColorRefAlpha(colours_[size_t(edited_)])), RgbToHsb(c));
}

void CToolBarEdit::HsbEdited(int component, int value)
{
    // Only one HSB component changes, and that HSB is stored as is, so hue and saturation survive
    // even where the RGB cannot show them, such as at brightness 0.
    Hsb hsb = hsb_[size_t(edited_)];
    if (component == 0) hsb.hue = std::clamp(value, 0, 360);
    else if (component == 1) hsb.saturation = std::clamp(value, 0, 255);
    else hsb.brightness = std::clamp(value, 0, 255);
    Store(ColorRefWithAlpha(ColorRefFromRgb(HsbToRgb(hsb)), ColorRefAlpha(colours_[size_t(edited_)])), hsb);
}

void CToolBarEdit::AlphaEdited(int value)
{
    const size_t e = size_t(edited_);
    // Only alpha changes; RGB and HSB stay as they are.
    Store(ColorRefWithAlpha(colours_[e], uint8_t(std::clamp(value, 0, 255))), hsb_[e]);
}

void CToolBarEdit::HexEdited()
{
    uint32_t colour = 0;
    // Unreadable text puts the current colour back in the field; an unchanged colour stores
    // nothing.
    if (!ParseHex(hex_->text(), colour)) {
        ShowValues(); // back to the colour as it is
        return;
    }
    if (colour == colours_[size_t(edited_)]) return;
    Store(colour, RgbToHsb(RgbFromColorRef(colour)));
}

QString CToolBarEdit::HexText(uint32_t colour)
{
    // Always eight upper-case digits ending with alpha; for example, opaque red gives #FF0000FF.
    const Rgb8 c = RgbFromColorRef(colour);
    return QString::asprintf("#%02X%02X%02X%02X", unsigned(c.red), unsigned(c.green), unsigned(c.blue),
                             unsigned(ColorRefAlpha(colour)));
}

bool CToolBarEdit::ParseHex(const QString& text, uint32_t& colour)
{
    // Six or eight hex digits, with an optional leading # and surrounding spaces.
    static const QRegularExpression form(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QString digits = m.captured(1);
    const auto byte = [&digits](int at) { return digits.mid(at, 2).toInt(nullptr, 16); };
    const Rgb8 rgb{byte(0), byte(2), byte(4)};
    // Six digits mean alpha 255; for example, "ff8000" gives red 255, green 128, blue 0 and alpha
    // 255.
    const int alpha = digits.size() == 8 ? byte(6) : 255;
    colour = ColorRefWithAlpha(ColorRefFromRgb(rgb), uint8_t(alpha));
    return true;
}

void CToolBarEdit::Store(uint32_t colour, Hsb hsb)
{
    // The only writer of the edited colour and its HSB. Both are updated before the settings are
    // told, so SettingsChanged finds them equal and keeps this HSB.
    const size_t e = size_t(edited_);
    colours_[e] = colour;
    hsb_[e] = hsb;
    // The settings tell every listener; this page's own SettingsChanged then
    // finds its colours current and keeps the HSB just set.
    if (edited_ == kForeground) settings_.SetForeground(colour);
    else settings_.SetBackground(colour);
    ShowValues();
}

void CToolBarEdit::SettingsChanged()
{
    // Only colours that differ from the held ones are replaced, with HSB derived from RGB; equal
    // ones keep their HSB.
    const std::array<uint32_t, 2> now{settings_.Foreground(), settings_.Background()};
    bool changed = false;
    for (size_t i = 0; i < 2; ++i) {
        if (now[i] == colours_[i]) continue;
        colours_[i] = now[i];
        hsb_[i] = RgbToHsb(RgbFromColorRef(now[i]));
        changed = true;
    }
    if (changed) ShowValues();
}

void CToolBarEdit::ShowValues()
{
    const size_t e = size_t(edited_);
    const Rgb8 c = RgbFromColorRef(colours_[e]);
    const std::array<int, 3> rgb{c.red, c.green, c.blue}, hsb{hsb_[e].hue, hsb_[e].saturation, hsb_[e].brightness};
    for (size_t i = 0; i < 3; ++i) {
        // What this update shows is not an edit.
        const QSignalBlocker r(rgbBoxes_[i]), h(hsbBoxes_[i]);
        rgbBoxes_[i]->setValue(rgb[i]);
        hsbBoxes_[i]->setValue(hsb[i]);
    }
    {
        const QSignalBlocker s(alphaSlider_), b(alphaBox_);
        alphaSlider_->setValue(ColorRefAlpha(colours_[e]));
        alphaBox_->setValue(ColorRefAlpha(colours_[e]));
    }
    // While the field has focus, it is rewritten only when its text differs from the colour's.
    if (!hex_->hasFocus() || HexText(colours_[e]) != hex_->text()) hex_->setText(HexText(colours_[e]));
    const QColor frame = palette().color(QPalette::WindowText);
    for (size_t i = 0; i < 2; ++i) {
        // Both swatches get new icons each time; only the edited one is checked.
        swatches_[i]->setIcon(SwatchIcon(colours_[i], frame));
        swatches_[i]->setChecked(i == e);
    }
    // Repaints the map view so its markers and bar follow the edited colour.
    map_->update();
}

} // namespace vex
