// The text page. Its values live in the tool settings, so a rebuilt sheet
// shows them again; the three options are also kept in the settings store.

#include "editor/pages/ToolBarText.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editing/FontMapping.h"
#include "editing/FrameImage.h"
#include "editor/ClampedSpin.h"
#include "editor/pages/ColourSwatch.h"
#include "editor/ToolSettings.h"
#include "processing/HsbColour.h"

namespace vex {
namespace {

// Both the size the sample is rendered at and the fixed size of the label that shows it.
constexpr QSize kSampleSize(220, 44);

// Only red, green and blue are taken; the colour's alpha is dropped.
uint32_t FromQColor(const QColor& c) { return ColorRefFromRgb(Rgb8{c.red(), c.green(), c.blue()}); }

} // namespace

FontRecord RecordFromFont(const QFont& font)
{
    FontRecord r = EmptyFontRecord();
    // pixelSize() is -1 for a font sized in points, so QFontInfo supplies the pixel size it
    // resolves to.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // The height is stored negative and clamped to 1..kMaxFontPixels: a 12 px font gives -12, and
    // a resolved size of 0 gives -1.
    r.height = -std::clamp(pixels, 1, kMaxFontPixels);
    r.weight = std::clamp(int(font.weight()), 1, 1000);
    r.italic = font.italic() ? 1 : 0;
    r.underline = font.underline() ? 1 : 0;
    r.strikeOut = font.strikeOut() ? 1 : 0;
    // The face is cut to the record's 31 bytes without splitting a character.
    const QByteArray face = font.family().toUtf8();
    // At most size - 1 bytes are copied, leaving the record's last byte untouched.
    qsizetype n = std::min<qsizetype>(face.size(), qsizetype(r.faceName.size() - 1));
    while (n > 0 && n < face.size() && (uint8_t(face[n]) & 0xC0) == 0x80) --n;
    std::copy_n(face.constData(), n, r.faceName.begin());
    return r;
}

QString DescribeFont(const FontRecord& record)
{
    const QFont f = FontFromRecord(record);
    // QFontInfo names the face actually matched, which can differ from the one the record asks
    // for.
    QString text = QStringLiteral("%1, %2 px").arg(QFontInfo(f).family()).arg(f.pixelSize());
    // Weights from DemiBold upward are described as Bold.
    if (f.weight() >= QFont::DemiBold) text += QStringLiteral(", Bold");
    if (f.italic()) text += QStringLiteral(", Italic");
    if (f.underline()) text += QStringLiteral(", Underline");
    if (f.strikeOut()) text += QStringLiteral(", Strike-out");
    return text;
}

uint32_t SampleBackground(uint32_t textColour)
{
    const uint32_t blue = (textColour >> 16) & 0xFF;
    // The low 16 bits keep the text's red and green, and the top byte is dropped. Blue becomes 255
    // when the text's blue is 0, else 0, so the background's blue always differs from the text's.
    // Black text gives 0x00FF0000, and text 0x00FF00FF gives 0x000000FF.
    return (textColour & 0x0000FFFF) | (blue == 0 ? 0x00FF0000u : 0u);
}

QImage MakeTextSample(const TextToolSettings& text, QSize size)
{
    CFrameImage card;
    // An empty size, or a frame that cannot be created, gives a null image, which the page shows
    // as an empty label.
    if (size.isEmpty() || !card.Create(uint32_t(size.width()), uint32_t(size.height()), 24, 0)) return {};
    const uint32_t bg = SampleBackground(text.colour);
    const RgbQuad key = ColorRefToRgb(bg);
    // Every pixel starts as the key colour, so any pixel that differs afterwards was drawn by the
    // text.
    for (int64_t y = 0; y < size.height(); ++y)
        for (int64_t x = 0; x < size.width(); ++x) card.SetPixelColor(x, y, key);
    // Empty text leaves the whole card as key colour, so the sample is fully transparent.
    if (!text.text.empty())
        card.DrawTextImage(size.width() / 2, size.height() / 2, text.text, nullptr, text.colour, &text.font,
                           float(text.angle), 0x30);
    QImage out(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Rows are mirrored vertically: image row y reads frame row height - 1 - y.
            const RgbQuad c = card.GetPixelColor(x, size.height() - 1 - y);
            const bool isKey = c.red == key.red && c.green == key.green && c.blue == key.blue;
            // Key pixels become 0, fully transparent; every other pixel becomes opaque with the
            // frame's colour.
            out.setPixel(x, y, isKey ? 0u : qRgb(c.red, c.green, c.blue));
        }
    return out;
}

CToolBarText::CToolBarText(CToolSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("TextPage"));
    auto* page = new QVBoxLayout(this);

    // Compact: the sheet shares a small floating bar with the other pages.
    page->setSpacing(4);
    // Tab moves focus instead of typing a tab, and the box is fixed at two lines plus 12 pixels.
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setTabChangesFocus(true);
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 2 + 12);
    page->addWidget(text_);

    auto* angleRow = new QHBoxLayout;
    angle_ = new CClampedSpin(0, 359, this);
    angle_->setObjectName(QStringLiteral("angle"));
    // With wrapping, stepping up from 359 goes to 0, and stepping down from 0 goes to 359.
    angle_->setWrapping(true);
    angle_->setSuffix(QStringLiteral("°"));
    auto* angleLabel = new QLabel(QStringLiteral("&Degrees Right"), this);
    angleLabel->setBuddy(angle_);
    angleRow->addWidget(angleLabel);
    angleRow->addWidget(angle_);
    angleRow->addStretch(1);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    reset_->setObjectName(QStringLiteral("reset"));
    reset_->setToolTip(QStringLiteral("Empty the text"));
    angleRow->addWidget(reset_);
    page->addLayout(angleRow);

    asTemplate_ = new QCheckBox(QStringLiteral("Text as template."), this);
    asTemplate_->setObjectName(QStringLiteral("asTemplate"));
    transparent_ = new QCheckBox(QStringLiteral("Transparent Bk."), this);
    transparent_->setObjectName(QStringLiteral("transparentBk"));
    arrow_ = new QCheckBox(QStringLiteral("Add an arrow."), this);
    arrow_->setObjectName(QStringLiteral("addArrow"));
    page->addWidget(asTemplate_);
    // The two card options indented under the option they depend on.
    for (QCheckBox* dependent : {transparent_, arrow_}) {
        auto* indented = new QHBoxLayout;
        indented->addSpacing(16);
        indented->addWidget(dependent);
        page->addLayout(indented);
    }

    auto* fontRow = new QHBoxLayout;
    font_ = new QPushButton(QStringLiteral("&Font"), this);
    font_->setObjectName(QStringLiteral("font"));
    colour_ = new QPushButton(QStringLiteral("&Colour"), this);
    colour_->setObjectName(QStringLiteral("colour"));
    colour_->setToolTip(QStringLiteral("Colour of the text"));
    fontRow->addWidget(font_);
    fontRow->addWidget(colour_);
    fontRow->addStretch(1);
    page->addLayout(fontRow);
    fontText_ = new QLabel(this);
    fontText_->setObjectName(QStringLiteral("fontText"));
    fontText_->setWordWrap(true);
    page->addWidget(fontText_);

    auto* sampleBox = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->setContentsMargins(4, 2, 4, 4);
    sampleView_ = new QLabel(sampleBox);
    sampleView_->setObjectName(QStringLiteral("sample"));
    sampleView_->setFixedSize(kSampleSize);
    sampleView_->setAlignment(Qt::AlignCenter);
    sampleLayout->addWidget(sampleView_, 0, Qt::AlignHCenter);
    page->addWidget(sampleBox);
    page->addStretch(1);

    // The text, the angle and the three options all route to Edited; the font and the colour go
    // through their choosers instead.
    connect(text_, &QPlainTextEdit::textChanged, this, &CToolBarText::Edited);
    connect(angle_, &QSpinBox::valueChanged, this, &CToolBarText::Edited);
    for (QCheckBox* box : {asTemplate_, transparent_, arrow_}) connect(box, &QCheckBox::toggled, this, &CToolBarText::Edited);
    connect(font_, &QPushButton::clicked, this, &CToolBarText::ChooseFont);
    connect(colour_, &QPushButton::clicked, this, &CToolBarText::ChooseColour);
    connect(reset_, &QPushButton::clicked, this, &CToolBarText::Reset);
    // Settings changes from anywhere refresh the controls; ShowValues skips changes that leave the
    // text settings as they were.
    connect(&settings_, &CToolSettings::Changed, this, &CToolBarText::ShowValues);
    ShowValues();
}

CToolBarText::~CToolBarText() { settings_.StoreTextOptions(); }

void CToolBarText::ChooseFont()
{
    const QFont current = FontFromRecord(settings_.Text().font);
    std::optional<QFont> chosen;
    if (fontChooser_) {
        // An injected chooser replaces the dialog; returning nullopt leaves the font unchanged, as
        // cancelling the dialog does.
        chosen = fontChooser_(current);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this, QStringLiteral("Font"));
        if (ok) chosen = f;
    }
    if (!chosen) return;
    // Only the font is replaced; the other text settings are copied over unchanged.
    TextToolSettings text = settings_.Text();
    text.font = RecordFromFont(*chosen);
    settings_.SetText(text);
}

void CToolBarText::ChooseColour()
{
    const QColor current = ToQColor(settings_.Text().colour);
    std::optional<QColor> chosen;
    if (colourChooser_) {
        chosen = colourChooser_(current);
    } else {
        const QColor c = QColorDialog::getColor(current, this, QStringLiteral("Text Colour"));
        if (c.isValid()) chosen = c;
    }
    // A chooser may return an invalid colour; that is ignored as well.
    if (!chosen || !chosen->isValid()) return;
    TextToolSettings text = settings_.Text();
    text.colour = FromQColor(*chosen);
    settings_.SetText(text);
}

void CToolBarText::Reset()
{
    text_->clear();
    // Clearing emits textChanged, so Edited stores the empty text; focus returns to the box for
    // new typing.
    text_->setFocus(Qt::OtherFocusReason);
}

void CToolBarText::Edited()
{
    // ShowValues sets the controls, which emit their change signals; without this guard, Edited
    // would write half-updated values back into the settings.
    if (showing_) return;
    TextToolSettings text = settings_.Text();
    // The text is stored as UTF-8.
    text.text = text_->toPlainText().toStdString();
    text.angle = angle_->value();
    text.asTemplate = asTemplate_->isChecked();
    text.transparentBackground = transparent_->isChecked();
    text.addArrow = arrow_->isChecked();
    settings_.SetText(text);
    // "Transparent Bk." and "Add an arrow." apply to templates only.
    transparent_->setEnabled(text.asTemplate);
    arrow_->setEnabled(text.asTemplate);
}

void CToolBarText::ShowValues()
{
    const TextToolSettings& text = settings_.Text();
    // The settings also change with the colours and line styles.
    if (shown_ == text) return;
    // shown_ starts empty, so the first call always fills the controls.
    shown_ = text;
    showing_ = true;
    const QString shown = QString::fromStdString(text.text);
    // Rewriting an unchanged text would move the cursor of someone typing.
    if (text_->toPlainText() != shown) text_->setPlainText(shown);
    angle_->setValue(text.angle);
    asTemplate_->setChecked(text.asTemplate);
    transparent_->setChecked(text.transparentBackground);
    arrow_->setChecked(text.addArrow);
    showing_ = false;
    transparent_->setEnabled(text.asTemplate);
    arrow_->setEnabled(text.asTemplate);
    colour_->setIcon(SwatchIcon(text.colour, palette().color(QPalette::WindowText)));
    fontText_->setText(DescribeFont(text.font));
    // The sample is rebuilt only when the text settings differ from those last shown.
    RebuildSample();
}

void CToolBarText::RebuildSample()
{
    sample_ = MakeTextSample(settings_.Text(), kSampleSize);
    // A null sample clears the label instead of converting an empty image.
    sampleView_->setPixmap(sample_.isNull() ? QPixmap() : QPixmap::fromImage(sample_));
}

} // namespace vex
