#pragma once
// The colour editor page ("Edit") of the tool sheet: the foreground colour
// (drawn with) and the background colour (fills, erasing, borders), chosen
// on a hue and saturation map with a brightness bar beside it, or typed as
// red, green, blue and hue, saturation, brightness. The page edits the
// General Info Bar's tool settings, which the editors read.

#include <array>
#include <cstdint>

#include <QImage>
#include <QWidget>

#include "editor/pages/ColourMapHost.h"
#include "processing/HsbColour.h"

class QLineEdit;
class QSlider;
class QSpinBox;
class QString;
class QToolButton;

namespace vex {

class CToolSettings;
class CColourMapView;

class CToolBarEdit : public QWidget, public ColourMapHost {
    Q_OBJECT
public:
    CToolBarEdit(CToolSettings& settings, QWidget* parent);

    // The colour map: hue across, saturation down, full brightness, inside a
    // one-pixel border of its transparent colour (the colour of pixel (0, 0)).
    static const QImage& ColourMap();

    int EditedColour() const override { return edited_; }
    void SetEditedColour(int which) override;
    uint32_t Colour(int which) const { return colours_[size_t(which & 1)]; }
    Hsb ColourHsb(int which) const override { return hsb_[size_t(which & 1)]; }

    // The map pixel at `mapPoint` (map coordinates, rows from the top) gives
    // the edited colour its hue and saturation and keeps its brightness.
    // False on the map's transparent colour or outside the map.
    bool PickFromMap(QPoint mapPoint) override;
    // The bar's pointer y sets the brightness: 255 / barHeight × y, limited
    // to 0..255. A bar under one pixel high is ignored.
    void SetBrightnessFromBar(int y, int barHeight) override;

    QSpinBox* RedBox() const { return rgbBoxes_[0]; }
    QSpinBox* GreenBox() const { return rgbBoxes_[1]; }
    QSpinBox* BlueBox() const { return rgbBoxes_[2]; }
    QSpinBox* HueBox() const { return hsbBoxes_[0]; }
    QSpinBox* SatBox() const { return hsbBoxes_[1]; }
    QSpinBox* BrightBox() const { return hsbBoxes_[2]; }
    QSlider* AlphaSlider() const { return alphaSlider_; }
    QSpinBox* AlphaBox() const { return alphaBox_; }
    QLineEdit* HexEdit() const { return hex_; }
    QToolButton* SwatchButton(int which) const { return swatches_[size_t(which & 1)]; }

    // "#RRGGBBAA" of a drawing colour, and back: "#RRGGBB" means opaque;
    // the "#" may be left out. False on anything else.
    static QString HexText(uint32_t colour);
    static bool ParseHex(const QString& text, uint32_t& colour);
    CColourMapView* MapView() const { return map_; }

private:
    void RgbEdited(int component, int value);
    void HsbEdited(int component, int value);
    void AlphaEdited(int value);
    void HexEdited();
    // The edited colour and its HSB become `colour` and `hsb`.
    void Store(uint32_t colour, Hsb hsb);
    // The settings changed (by this page or by the editor).
    void SettingsChanged();
    void ShowValues();

    CToolSettings& settings_;
    int edited_ = kForeground;
    std::array<uint32_t, 2> colours_{};
    std::array<Hsb, 2> hsb_{};
    std::array<QSpinBox*, 3> rgbBoxes_{};
    std::array<QSpinBox*, 3> hsbBoxes_{};
    std::array<QToolButton*, 2> swatches_{};
    QSlider* alphaSlider_ = nullptr;
    QSpinBox* alphaBox_ = nullptr;
    QLineEdit* hex_ = nullptr;
    CColourMapView* map_ = nullptr;
};

} // namespace vex
