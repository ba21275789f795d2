// The text tool: a press places the text page's text at the pointer, as
// pixels of the current frame or as a template card (a new layer, or the
// selected layer taking the new text). The edit is built on a copy of the
// frame and moved in only once it succeeded, so a text that cannot be drawn
// leaves no undo entry behind.

#include "editing/EditableImage.h"
#include "editing/FrameImage.h"
#include "editing/templates/TemplateRender.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

// Where a new card's arrow points, in canvas pixels.
constexpr int32_t kCardAnchor = 30;

bool SameRgb(RgbQuad a, RgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

uint32_t ToColorRef(RgbQuad c) { return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16; }

// The card's key K and the colour D its text is first drawn in, both apart
// from each other for every text colour T = (r, g, b).
struct CardColours {
    RgbQuad key;
    RgbQuad draw;
};

CardColours CardColoursFor(uint32_t textColour)
{
    const RgbQuad t = ColorRefToRgb(textColour);
    CardColours c;
    c.key = MakeRgb(t.red, t.green != 0 ? 128 : 255, t.blue != 0 ? 128 : 255);
    c.draw = MakeRgb(t.red == 0 ? 128 : 255, t.green == 0 ? 128 : 255, t.blue);
    // A text colour of (r, 128, 128) would be its own key and vanish from
    // the card; a green of 255 sets the key apart (and still differs from D,
    // whose green is 128 exactly when the text has none).
    if (SameRgb(c.key, t)) c.key.green = 255;
    return c;
}

// A new layer from a card cropped to the text at (x, y): text pixels take the
// text colour, the rest the key (transparent background) or `background`.
bool AddTextCard(CFrameImage& frame, const TextToolSettings& s, QPoint at, uint32_t background)
{
    const CardColours colours = CardColoursFor(s.colour);
    Raster card;
    if (!card.Create(1, 1, 24, 0)) return false;
    card.SetPixelColor(0, 0, colours.key);
    if (!frame.DrawTextImage(at.x(), at.y(), s.text, &card, ToColorRef(colours.draw), &s.font, float(s.angle), 0))
        return false;
    const RgbQuad ink = ColorRefToRgb(s.colour);
    const RgbQuad rest = s.transparentBackground ? colours.key : ColorRefToRgb(background);
    for (int64_t y = 0; y < card.GetHeight(); ++y)
        for (int64_t x = 0; x < card.GetWidth(); ++x)
            card.SetPixelColor(x, y, SameRgb(card.GetPixelColor(x, y), colours.draw) ? ink : rest);
    if (s.transparentBackground) {
        card.SetTransColor(colours.key);
        card.SetTransIndex(0);
    } else {
        card.SetTransIndex(-1);
    }
    const int32_t w = int32_t(card.GetWidth()), h = int32_t(card.GetHeight());
    card.SetFrameRect(RasterRect{at.x(), at.y(), at.x() + w, at.y() + h});
    frame.AddLayer(card);

    const int32_t index = frame.GetLayerCount() - 1;
    TemplateInfo d;
    int32_t ignoredX = 0, ignoredY = 0;
    frame.GetLayerDescription(index, d, ignoredX, ignoredY);
    d.width = w;
    d.height = h;
    d.fillColor = background;
    d.borderColor = background;
    d.backgroundColor = ToColorRef(colours.key);
    d.style = kCardText;
    d.bitsPerPixel = 24;
    d.arrowPen = 1;
    d.arrowStyle = kArrowToAnchor | (s.addArrow ? 0 : kArrowHidden);
    frame.SetLayerDescription(index, d, kCardAnchor, kCardAnchor);
    return true;
}

// The layer takes the text and is rendered again from its description.
bool SetCardText(CFrameImage& frame, int32_t index, const TextToolSettings& s)
{
    frame.SetLayerText(index, s.text, float(s.angle), s.colour, s.transparentBackground ? 1 : 0, &s.font);
    CTemplateLayer* layer = frame.GetLayer(index);
    if (!layer) return false;
    layer->description.style |= kCardText;
    const TemplateInfo d = layer->description;
    RenderTemplate(d, *layer, true);
    return true;
}

class TextTool : public Tool {
public:
    TextTool() : Tool(ToolText) {}

    void Press(ToolContext& c) override
    {
        // Below full size a click cannot name a pixel well enough.
        if (c.Zoom() < 1.0f) return;
        const CFrameImage* current = c.ReadCurrentFrame();
        const TextToolSettings s = c.TextSettings();
        if (!current || !current->IsValid() || s.text.empty()) return;
        const QPoint at = c.PointUnderCursor(true);
        int32_t layer = c.CurrentTemplate();
        if (layer >= current->GetLayerCount()) layer = -1;

        CFrameImage edited(*current);
        if (s.asTemplate || layer >= 0) {
            if (layer < 0) {
                if (!AddTextCard(edited, s, at, c.BackgroundColour() & 0x00FFFFFFu)) return; // cards are opaque
                layer = edited.GetLayerCount() - 1;
            }
            if (!SetCardText(edited, layer, s)) return;
        } else if (!edited.DrawTextImage(at.x(), at.y(), s.text, nullptr, s.colour, &s.font, float(s.angle), 0)) {
            return;
        }

        if (!c.BeginEdit("Insert Text", true)) return;
        CFrameImage* frame = c.EditCurrentFrame();
        if (!frame) return;
        *frame = std::move(edited);
        if (layer >= 0) c.SetCurrentTemplate(layer);
        c.EditChanged();
        c.EndEdit();
    }
};

} // namespace

std::unique_ptr<Tool> MakeTextTool() { return std::make_unique<TextTool>(); }

} // namespace vex
