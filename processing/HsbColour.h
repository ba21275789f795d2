#pragma once
// Hue, saturation and brightness of the colour editor page: hue in degrees
// 0..359, saturation and brightness 0..255. Both directions truncate, so a
// round trip may move a component by a few steps.

#include <cstdint>

namespace vex {

struct Hsb {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
    friend bool operator==(const Hsb&, const Hsb&) = default;
};

struct Rgb8 {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// Components outside 0..255 are limited to it first.
Hsb RgbToHsb(Rgb8 rgb);
// Any input is accepted; every output component is limited to 0..255.
Rgb8 HsbToRgb(Hsb hsb);

// 0x00BBGGRR values, as the user interface keeps colours.
Rgb8 RgbFromColorRef(uint32_t colour);
uint32_t ColorRefFromRgb(Rgb8 rgb);

} // namespace vex
