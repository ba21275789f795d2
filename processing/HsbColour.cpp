/*
 * Converts between 8-bit RGB and the hue, saturation and brightness triple, and between RGB and
 * packed 0x00BBGGRR words. RgbToHsb picks the hue sector from whichever channel is largest.
 * HsbToRgb rebuilds the channels from the brightness, the chroma and the sector that the hue falls
 * in.
 */
#include "processing/HsbColour.h"

#include <algorithm>
#include <cmath>

namespace vex {
namespace {

int Component(double v)
{
    // Truncation toward zero, then the 0..255 range; NaN cannot arise from
    // finite inputs but reads as 0 all the same.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : int(v);
}

} // namespace

Hsb RgbToHsb(Rgb8 c)
{
    const int r = std::clamp(c.red, 0, 255), g = std::clamp(c.green, 0, 255), b = std::clamp(c.blue, 0, 255);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    Hsb out;
    out.brightness = mx;
    // A grey has no hue, so it keeps hue and saturation 0.
    if (d == 0) return out;
    // Example: (255,128,0) gives brightness 255, saturation 255 and hue (128/255)*60 = 30.1,
    // truncated to 30.
    out.saturation = int(double(d) / mx * 255);
    double h = 0;
    if (r == mx) h = double(g - b) / d;
    else if (g == mx) h = double(b - r) / d + 2;
    else h = double(r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
    out.hue = h == 360 ? 0 : int(h);
    return out;
}

Rgb8 HsbToRgb(Hsb in)
{
    const int hue = in.hue;
    const double v = in.brightness;
    // k is the chroma and m the smallest channel. Going back from hue 30 with saturation and
    // brightness 255, green is 0 + 255*0.5 = 127.5, truncated to 127: one step off the 128 it came
    // from.
    const double k = v * in.saturation / 255.0, m = v - k, t = hue / 60.0;
    double r = v, g = m, b = m;
    if (hue >= 61 && hue <= 119) {
        r = m - k * (t - 2), g = v, b = m;
    } else if (hue >= 120 && hue <= 179) {
        r = m, g = v, b = m + k * (t - 2);
    } else if (hue >= 180 && hue <= 239) {
        r = m, g = m - k * (t - 4), b = v;
    } else if (hue >= 240 && hue <= 300) {
        r = m + k * (t - 4), g = m, b = v;
    } else if (hue > 300) {
        r = v, g = m, b = m + k * (360 - hue) / 60;
    } else {
        r = v, g = m + k * t, b = m;
    }
    return Rgb8{Component(r), Component(g), Component(b)};
}

Rgb8 RgbFromColorRef(uint32_t colour)
{
    return Rgb8{int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
}

uint32_t ColorRefFromRgb(Rgb8 c)
{
    const auto byte = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16;
}

} // namespace vex
