#pragma once
// The text page ("Text") of the tool sheet: the text the text tool places,
// its angle, font and colour, whether it becomes a template card (with a
// transparent background, with an arrow) or plain pixels, and a sample.
// The font dialog cannot return a colour on this platform, so a colour
// button stands beside the font button.

#include <functional>
#include <optional>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include "editor/tools/TextSettings.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vex {

class CToolSettings;

// The font record a chosen font gives: its pixel height as a character
// height (negative), weight, italic, underline, strike-out and face.
FontRecord RecordFromFont(const QFont& font);
// "Face, N px, Bold, Italic" for the font a record gives.
QString DescribeFont(const FontRecord& record);
// The sample's background for a text colour (0x00BBGGRR): red and green of
// the text colour, blue 255 when the text's blue is 0, else 0.
uint32_t SampleBackground(uint32_t textColour);
// The sample: the text centred in its colour, font and angle on the sample
// background, which is made transparent. Null when no text can be drawn.
QImage MakeTextSample(const TextToolSettings& text, QSize size);

class CToolBarText : public QWidget {
    Q_OBJECT
public:
    using FontChooser = std::function<std::optional<QFont>(const QFont& current)>;
    using ColourChooser = std::function<std::optional<QColor>(const QColor& current)>;

    CToolBarText(CToolSettings& settings, QWidget* parent);
    // The text options are written back when the page goes.
    ~CToolBarText() override;

    // Tests choose without showing the dialogs.
    void SetFontChooser(FontChooser chooser) { fontChooser_ = std::move(chooser); }
    void SetColourChooser(ColourChooser chooser) { colourChooser_ = std::move(chooser); }

    QPlainTextEdit* TextBox() const { return text_; }
    QSpinBox* AngleBox() const { return angle_; }
    QCheckBox* TemplateCheck() const { return asTemplate_; }
    QCheckBox* TransparentCheck() const { return transparent_; }
    QCheckBox* ArrowCheck() const { return arrow_; }
    QPushButton* FontButton() const { return font_; }
    QPushButton* ColourButton() const { return colour_; }
    QPushButton* ResetButton() const { return reset_; }
    QLabel* FontText() const { return fontText_; }
    // The sample as last built.
    const QImage& SampleImage() const { return sample_; }

private:
    void ChooseFont();
    void ChooseColour();
    void Reset();
    // Every control's value goes to the settings.
    void Edited();
    // The controls show the settings (without feeding the change back).
    void ShowValues();
    void RebuildSample();

    CToolSettings& settings_;
    FontChooser fontChooser_;
    ColourChooser colourChooser_;
    QPlainTextEdit* text_ = nullptr;
    QSpinBox* angle_ = nullptr;
    QCheckBox* asTemplate_ = nullptr;
    QCheckBox* transparent_ = nullptr;
    QCheckBox* arrow_ = nullptr;
    QPushButton* font_ = nullptr;
    QPushButton* colour_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLabel* fontText_ = nullptr;
    QLabel* sampleView_ = nullptr;
    QImage sample_;
    std::optional<TextToolSettings> shown_;
    bool showing_ = false;
};

} // namespace vex
