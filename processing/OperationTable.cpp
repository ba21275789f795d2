/*
 * Builds the operation table once, on first use, and answers name lookups and text parsing against
 * it. Each row pairs its parameter specs with a capture-free lambda, which is stored as a plain
 * function pointer. The lambda reads the converted ParamValues by position and calls the function
 * of its family. The kernel presets feed both the KernelPresets list and the named preset rows. A
 * caller finds a row by name, converts each argument text with ParseParam, loads Image arguments
 * itself, and then calls run with the values in parameter order.
 */
#include "processing/OperationTable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/DepthChange.h"
#include "image/Limits.h"
#include "image/Orientation.h"
#include "processing/Colour.h"
#include "processing/Fill.h"
#include "processing/Filters.h"
#include "processing/Geometry.h"
#include "processing/Resize.h"
#include "processing/Tone.h"

namespace vex::proc {
namespace {

// The side limit as a double, the type that ParamSpec bounds use.
constexpr double kSide = static_cast<double>(kMaxSide);
// The largest int32_t. IntList entries beyond it are refused, and the divisor and offset ranges
// stop at it, so the later casts to int32_t stay in range.
constexpr double kBig = 2147483647.0;

// Truncates the stored double to int32_t; i is the parameter's position in the row's params.
// Values from ParseParam are already whole and inside the row's range.
int32_t I(const std::vector<ParamValue>& a, size_t i)
{
    return static_cast<int32_t>(a[i].number);
}

// Narrows the stored double to float.
float F(const std::vector<ParamValue>& a, size_t i)
{
    return static_cast<float>(a[i].number);
}

// Finds the preset by exact name and runs KernelFilter with its weights, side, divisor and offset.
// An unknown name fails without touching img.
bool RunPreset(Raster& img, const char* name)
{
    for (const auto& p : KernelPresets())
        if (std::string_view(p.name) == name) return KernelFilter(img, p.kernel.data(), p.size, p.divisor, p.offset);
    return false;
}

// The palette's first entries, in order (paletted images; others keep theirs).
bool SetFirstEntries(Raster& img, const std::vector<RgbQuad>& colours)
{
    // No pixel loop to stop, so escape is honoured before anything changes.
    if (!img.IsValid() || img.GetEscape()) return false;
    // An empty list changes nothing and still counts as success.
    if (!colours.empty()) img.SetPalette(colours.data(), static_cast<uint32_t>(colours.size()));
    return true;
}

// Expands to one parameterless row in the filter family. Its lambda ignores the arguments and runs
// the preset of the same name, so every NAME must match a KernelPresets entry, or the row always
// returns false.
#define VEX_PRESET(NAME)                                                                                         \
    {                                                                                                              \
        NAME, "filter", "square kernel preset", {},                                                                \
            [](Raster& m, const std::vector<ParamValue>&) { return RunPreset(m, NAME); }                           \
    }

// Each row reads: name, family, summary, parameter specs {name, kind, min, max, default text,
// help}, then the run lambda. The lambdas index args by position, so reordering a row's parameters
// needs the same change in its lambda.
std::vector<OperationSpec> BuildTable()
{
    using K = ParamKind;
    using A = const std::vector<ParamValue>&;
    return {
        // ---- geometric transforms ----
        {"Rotate", "geometry", "turn by any angle; the image grows to the turned bounding box",
         {{"angle", K::Float, -360, 360, "90", "degrees, positive turns clockwise"}},
         [](Raster& m, A a) { return Rotate(m, F(a, 0)); }},
        {"RotateLeft", "geometry", "quarter turn counter-clockwise", {}, [](Raster& m, A) { return RotateLeft(m); }},
        {"RotateRight", "geometry", "quarter turn clockwise", {}, [](Raster& m, A) { return RotateRight(m); }},
        {"Mirror", "geometry", "left-right reversal", {}, [](Raster& m, A) { return Mirror(m); }},
        {"Flip", "geometry", "top-bottom reversal", {}, [](Raster& m, A) { return Flip(m); }},
        {"Resize", "geometry", "new size with 0 bilinear, 1 nearest pixel, 2 bicubic",
         {{"width", K::Int, 1, kSide, "100", "new width"},
          {"height", K::Int, 1, kSide, "100", "new height"},
          {"method", K::Int, 0, 2, "0", "0 Bilinear, 1 NearestPixel, 2 Bicubic"}},
         [](Raster& m, A a) { return Resize(m, I(a, 0), I(a, 1), I(a, 2)); }},
        {"Crop", "geometry", "keep a rectangle (edges from the left and from the top)",
         {{"left", K::Int, -kSide, kSide, "0", "left edge"},
          {"top", K::Int, -kSide, kSide, "0", "top edge"},
          {"right", K::Int, -kSide, kSide, "16", "right edge (excluded)"},
          {"bottom", K::Int, -kSide, kSide, "16", "bottom edge (excluded)"}},
         [](Raster& m, A a) { return Crop(m, I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }},
        {"ExpandCanvas", "geometry", "centre the image on a larger canvas",
         {{"width", K::Int, 1, kSide, "64", "new width"},
          {"height", K::Int, 1, kSide, "64", "new height"},
          {"colour", K::Colour, 0, 0, "#000000", "fill colour (24-bit images)"},
          {"alpha", K::Int, 0, 255, "0", "fill alpha"},
          {"index", K::Int, 0, 255, "0", "fill index (paletted images)"}},
         [](Raster& m, A a) {
             // Alpha and index were range-checked to 0..255, so the uint8_t casts lose nothing.
             return ExpandCanvas(m, I(a, 0), I(a, 1), a[2].colour, static_cast<uint8_t>(I(a, 3)),
                                   static_cast<uint8_t>(I(a, 4)));
         }},
        {"Mix", "geometry", "place another image over this one",
         {{"source", K::Image, 0, 0, nullptr, "the image placed on top"},
          {"x", K::Int, -kSide, kSide, "0", "column offset into the source"},
          {"y", K::Int, -kSide, kSide, "0", "row offset into the source"}},
         [](Raster& m, A a) { return a[0].image && Mix(m, *a[0].image, I(a, 1), I(a, 2)); }},
        {"Shear", "geometry", "slant rows and columns; the image grows by the amounts",
         {{"vertical", K::Int, -kSide, kSide, "0", "column slant in pixels; the sign picks the direction"},
          {"horizontal", K::Int, -kSide, kSide, "4", "row slant in pixels; the sign picks the direction"},
          {"colour", K::Colour, 0, 0, "#ffffff", "fill of the uncovered corners"}},
         [](Raster& m, A a) { return Shear(m, I(a, 0), I(a, 1), a[2].colour); }},
        {"AddBorder", "geometry", "margins of one colour around the image",
         {{"top", K::Int, 0, kSide, "1", "rows above"},
          {"left", K::Int, 0, kSide, "1", "columns on the left"},
          {"bottom", K::Int, 0, kSide, "1", "rows below"},
          {"right", K::Int, 0, kSide, "1", "columns on the right"},
          {"colour", K::Colour, 0, 0, "#000000", "border colour"}},
         [](Raster& m, A a) { return AddBorder(m, I(a, 0), I(a, 1), I(a, 2), I(a, 3), a[4].colour); }},
        // ---- fill ----
        {"FloodFill", "fill", "the region of one colour around a pixel takes another colour",
         {{"x", K::Int, 0, kSide, "0", "column from the left"},
          {"y", K::Int, 0, kSide, "0", "row from the bottom"},
          {"fill", K::Colour, 0, 0, "#000000", "new colour"},
          {"old", K::Colour, 0, 0, "#ffffff", "colour replaced, fourth byte included (the alpha with an alpha plane)"}},
         [](Raster& m, A a) { return FloodFill(m, I(a, 0), I(a, 1), a[2].colour, a[3].colour); }},
        // ---- colour ----
        {"GrayScale", "colour", "8-bit grey image", {}, [](Raster& m, A) { return GrayScale(m); }},
        {"Negative", "colour", "invert colours", {}, [](Raster& m, A) { return Negative(m); }},
        {"Light", "colour", "brightness and contrast",
         {{"brightness", K::Int, -255, 255, "20", "added to every channel"},
          {"contrast", K::Int, -100, 1000, "0", "percent change of contrast"}},
         [](Raster& m, A a) { return Light(m, I(a, 0), I(a, 1)); }},
        {"Gamma", "colour", "gamma correction",
         {{"gamma", K::Float, 0.001, 100, "1.0", "gamma (values above 1 lighten)"}},
         [](Raster& m, A a) { return Gamma(m, F(a, 0)); }},
        {"Threshold", "colour", "1-bit black and white by grey level",
         {{"level", K::Int, 0, 255, "128", "greys above it become white"}},
         [](Raster& m, A a) { return Threshold(m, static_cast<uint8_t>(I(a, 0))); }},
        {"Colorize", "colour", "set hue and saturation",
         {{"hue", K::Int, 0, 255, "0", "hue byte"}, {"saturation", K::Int, 0, 255, "128", "saturation byte"}},
         [](Raster& m, A a) { return Colorize(m, static_cast<uint8_t>(I(a, 0)), static_cast<uint8_t>(I(a, 1))); }},
        {"ColorizeRGB", "colour", "shift red, green and blue",
         {{"red", K::Int, -255, 255, "0", "red shift"},
          {"green", K::Int, -255, 255, "0", "green shift"},
          {"blue", K::Int, -255, 255, "0", "blue shift"}},
         [](Raster& m, A a) { return ColorizeRGB(m, I(a, 0), I(a, 1), I(a, 2)); }},
        {"PseudoColors", "colour", "rainbow palette (paletted images only)",
         {{"correction", K::Float, 0, 10, "1.0", "hue spread"}},
         [](Raster& m, A a) {
             // The call's result is not used. The row reports success as the image still being
             // valid afterwards.
             PseudoColors(m, F(a, 0));
             return m.IsValid();
         }},
        {"ReplaceColors", "colour", "replace colours exactly matched",
         {{"colours", K::ColourList, 0, 0, nullptr, "from,to,from,to,..."}},
         [](Raster& m, A a) {
             // The count passed is the number of colours in the list, in from,to order; success is
             // again read from the image's validity.
             ReplaceColors(m, a[0].colours.data(), static_cast<int32_t>(a[0].colours.size()));
             return m.IsValid();
         }},
        {"SetPalette", "colour", "replace the first palette entries (paletted images)",
         {{"colours", K::ColourList, 0, kPaletteEntriesMax, nullptr, "entries from index 0 on"}},
         [](Raster& m, A a) { return SetFirstEntries(m, a[0].colours); }},
        // ---- tone ----
        {"HistogramStretch", "tone", "stretch grey range to 0..255", {},
         [](Raster& m, A) { return HistogramStretch(m); }},
        {"HistogramEqualize", "tone", "equalise the grey histogram", {},
         [](Raster& m, A) { return HistogramEqualize(m); }},
        {"HistogramNormalize", "tone", "stretch between the 1% tails", {},
         [](Raster& m, A) { return HistogramNormalize(m); }},
        {"HistogramLog", "tone", "logarithmic grey curve", {}, [](Raster& m, A) { return HistogramLog(m); }},
        {"HistogramRoot", "tone", "square-root grey curve", {}, [](Raster& m, A) { return HistogramRoot(m); }},
        // ---- neighbourhood filters ----
        {"KernelFilter", "filter", "square kernel",
         {{"size", K::Int, 1, 63, "3", "window side K"},
          {"kernel", K::IntList, 0, 0, "0,0,0,0,1,0,0,0,0", "K*K weights, bottom row first"},
          {"divisor", K::Int, -kBig, kBig, "1", "0 means no division"},
          {"offset", K::Int, -kBig, kBig, "0", "added after division"}},
         [](Raster& m, A a) {
             // K was range-checked to 1..63, so k*k is at most 3969.
             const auto k = static_cast<size_t>(I(a, 0));
             // The list must hold exactly K*K weights. With K 3 that means nine numbers; any other
             // count fails before the filter runs.
             if (a[1].ints.size() != k * k) return false;
             // Divisor and offset come from positions 2 and 3, and the size is passed once more as
             // the side.
             return KernelFilter(m, a[1].ints.data(), I(a, 0), I(a, 2), I(a, 3));
         }},
        VEX_PRESET("Blur"),
        VEX_PRESET("Emboss"),
        VEX_PRESET("Soften"),
        VEX_PRESET("Sharpen"),
        VEX_PRESET("Edge"),
        VEX_PRESET("Gaussian2x2"),
        VEX_PRESET("Gaussian3x3"),
        VEX_PRESET("Gaussian5x5"),
        VEX_PRESET("Gaussian7x7"),
        {"Median", "filter", "median by grey", {{"size", K::Int, 1, 63, "3", "window side"}},
         [](Raster& m, A a) { return Median(m, I(a, 0)); }},
        {"Erode", "filter", "per-channel minimum", {{"size", K::Int, 1, 63, "2", "window side"}},
         [](Raster& m, A a) { return Erode(m, I(a, 0)); }},
        {"Dilate", "filter", "per-channel maximum", {{"size", K::Int, 1, 63, "2", "window side"}},
         [](Raster& m, A a) { return Dilate(m, I(a, 0)); }},
        {"Contour", "filter", "outline by brighter neighbours", {}, [](Raster& m, A) { return Contour(m); }},
        {"Jitter", "filter", "move pixels randomly", {{"radius", K::Int, 0, 1000, "2", "largest move"}},
         [](Raster& m, A a) { return Jitter(m, I(a, 0)); }},
        {"Noise", "filter", "add random noise", {{"level", K::Int, 0, 1000, "50", "noise spread"}},
         [](Raster& m, A a) { return Noise(m, I(a, 0)); }},
        // ---- depth (image core), listed so batch runs can reduce colours ----
        {"DecreaseBpp", "depth", "fewer bits per pixel with a standard palette",
         {{"bpp", K::Int, 1, 8, "8", "1, 4 or 8"}, {"diffusion", K::Int, 0, 1, "1", "1: error diffusion"}},
         [](Raster& m, A a) {
             // Only fewer bits, as the name says; transparency stays where it was.
             const uint32_t bpp = static_cast<uint32_t>(I(a, 0));
             // The range admits 1..8, but only 1, 4 and 8 are taken; 2 or 5 fail here.
             if (bpp != 1 && bpp != 4 && bpp != 8) return false;
             // An image already at or below the requested depth is left alone. It succeeds only at
             // exactly that depth: asking 8 of an 8-bit image returns true, while asking 8 of a
             // 4-bit image returns false.
             if (m.GetBpp() <= bpp) return m.GetBpp() == bpp;
             // Reached only when the image has more bits than requested; any non-zero second value
             // turns error diffusion on.
             return ChangeDepthKeepingTransparency(m, bpp, I(a, 1) != 0);
         }},
        {"ChangeBpp", "depth", "any depth (32: colour with alpha), transparency kept",
         {{"bpp", K::Int, 1, 32, "32", "1, 4, 8, 24 or 32"}, {"diffusion", K::Int, 0, 1, "0", "1: error diffusion"}},
         [](Raster& m, A a) { return ChangeDepthKeepingTransparency(m, static_cast<uint32_t>(I(a, 0)), I(a, 1) != 0); }},
    };
}

// Accepts only text that strtod consumes to the end and that gives a finite value without a range
// error. "12" and "-3.5e2" pass, while "12px", "" and "1e999" fail. strtod skips leading white
// space, so " 12" passes too.
bool ParseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    // Cleared first because strtod only ever sets errno, never resets it.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && !errno && end && *end == 0 && std::isfinite(out);
}

// Takes '#' followed by exactly 6 or 8 hex digits, any other length or character fails. The digit
// pairs fill red, green, blue and then the fourth byte, in that order.
bool ParseColour(const std::string& text, RgbQuad& out)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // Zeroed so that the seven-character form leaves the fourth byte 0.
    uint8_t b[4] = {0, 0, 0, 0};
    // (size - 1) / 2 is 3 for "#rrggbb" and 4 for "#rrggbbaa". For example, "#ff8000" gives red
    // 255, green 128 and blue 0.
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i)
        b[i] = static_cast<uint8_t>(std::strtoul(text.substr(1 + 2 * i, 2).c_str(), nullptr, 16));
    out = MakeRgb(b[0], b[1], b[2], b[3]);
    return true;
}

// Splits at every comma and keeps empty pieces. "a,,b" gives three parts and "" gives one empty
// part, which the callers then reject as neither a number nor a colour.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma is left, comma - start is huge and substr takes the rest of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Kind names for DescribeParam listings.
const char* KindName(ParamKind k)
{
    switch (k) {
    case ParamKind::Int: return "int";
    case ParamKind::Float: return "float";
    case ParamKind::Colour: return "colour";
    case ParamKind::IntList: return "int list";
    case ParamKind::ColourList: return "colour list";
    case ParamKind::Image: return "image file";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace

// Built once on the first call. Each entry gives the name matched by the preset rows, a label, the
// side K, K*K weights with the bottom row first, a divisor and an offset. For Blur, Soften,
// Sharpen and the Gaussians the divisor equals the weight sum: 1+2+1+2+4+2+1+2+1 = 16 for
// Gaussian3x3, and 52 and 2048 for the larger ones.
const std::vector<KernelPreset>& KernelPresets()
{
    static const std::vector<KernelPreset> presets = {
        {"Blur", "Blur", 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
        {"Emboss", "Embross", 3, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 0, 127},
        {"Soften", "Soften", 3, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 16, 0},
        {"Sharpen", "Sharpen", 3, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},
        {"Edge", "Edge", 3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, -1, 255},
        {"Gaussian2x2", "Gaussian", 2, {1, 1, 1, 1}, 4, 0},
        {"Gaussian3x3", "Gaussian", 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0},
        {"Gaussian5x5", "Gaussian", 5, {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8, 4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0}, 52, 0},
        {"Gaussian7x7", "Gaussian", 7,
         {0,  5,  13,  16,  13,  5,  0,  5,  25, 52, 64, 52, 25, 5,  13, 52, 102, 126, 102, 52, 13, 16, 64, 126, 156,
          126, 64, 16, 13, 52, 102, 126, 102, 52, 13, 5, 25, 52, 64, 52, 25, 5, 0, 5, 13, 16, 13, 5, 0},
         2048, 0},
    };
    return presets;
}

const std::vector<OperationSpec>& Operations()
{
    // A function-local static is initialised once, even when first calls race. The reference stays
    // valid for the program's life, so row pointers handed out never dangle.
    static const std::vector<OperationSpec> table = BuildTable();
    return table;
}

// Linear search by exact, case-sensitive name, where the first match wins; nullptr means no such
// row.
const OperationSpec* FindOperation(std::string_view name)
{
    for (const auto& op : Operations())
        if (name == op.name) return &op;
    return nullptr;
}

// Fills only the field of out that the kind uses. Image always fails, because the caller loads
// images itself.
bool ParseParam(const ParamSpec& spec, const std::string& text, ParamValue& out, std::string& error)
{
    switch (spec.kind) {
    case ParamKind::Int:
    case ParamKind::Float: {
        double v = 0;
        // Int also refuses any fraction: "3.0" passes as 3, while "3.5" fails.
        if (!ParseNumber(text, v) || (spec.kind == ParamKind::Int && v != std::trunc(v))) {
            error = std::string(spec.name) + " needs " + (spec.kind == ParamKind::Int ? "a whole number" : "a number");
            return false;
        }
        // The bounds are inclusive. For Light's contrast (-100..1000), both -100 and 1000 pass,
        // while 1001 fails with the DescribeParam text in the message.
        if (v < spec.min || v > spec.max) {
            error = std::string(spec.name) + " is out of range (" + DescribeParam(spec) + ")";
            return false;
        }
        // Written only after both checks, so a failure leaves number as it was.
        out.number = v;
        return true;
    }
    case ParamKind::Colour:
        // ParseColour assigns only on success, so a bad colour leaves out.colour unchanged.
        if (!ParseColour(text, out.colour)) {
            error = std::string(spec.name) + " needs a colour #rrggbb or #rrggbbaa";
            return false;
        }
        return true;
    case ParamKind::IntList:
        // Cleared first; a failing list keeps the entries parsed before the bad one.
        out.ints.clear();
        for (const auto& part : SplitCommas(text)) {
            double v = 0;
            // A whole number within ±2147483647 makes the int32_t cast exact. "1,2.5" fails on its
            // second entry.
            if (!ParseNumber(part, v) || v != std::trunc(v) || std::fabs(v) > kBig) {
                error = std::string(spec.name) + " needs comma-separated whole numbers";
                return false;
            }
            out.ints.push_back(static_cast<int32_t>(v));
        }
        return true;
    case ParamKind::ColourList:
        out.colours.clear();
        for (const auto& part : SplitCommas(text)) {
            RgbQuad c;
            if (!ParseColour(part, c)) {
                error = std::string(spec.name) + " needs comma-separated colours #rrggbb";
                return false;
            }
            out.colours.push_back(c);
        }
        // The count is checked after every colour has been read, and only when max is positive.
        // SetPalette's spec allows 256, so 257 colours fail.
        if (spec.max > 0 && static_cast<double>(out.colours.size()) > spec.max) {
            error = std::string(spec.name) + " takes at most " + std::to_string(static_cast<int>(spec.max)) + " colours";
            return false;
        }
        return true;
    // The caller is expected to fill image before calling run.
    case ParamKind::Image: error = std::string(spec.name) + " is an image, loaded by the caller"; return false;
    }
    return false;
}

// Gamma's parameter, for example, reads "gamma float 0.001..100 default 1.0". A parameter without
// default text ends in " required".
std::string DescribeParam(const ParamSpec& spec)
{
    // snprintf cuts longer text to fit the 160 bytes.
    char buf[160];
    if (spec.kind == ParamKind::Int || spec.kind == ParamKind::Float)
        std::snprintf(buf, sizeof buf, "%s %s %g..%g", spec.name, KindName(spec.kind), spec.min, spec.max);
    else if (spec.kind == ParamKind::ColourList && spec.max > 0)
        std::snprintf(buf, sizeof buf, "%s %s of at most %g", spec.name, KindName(spec.kind), spec.max);
    else std::snprintf(buf, sizeof buf, "%s %s", spec.name, KindName(spec.kind));
    std::string s = buf;
    s += spec.defaultText ? std::string(" default ") + spec.defaultText : std::string(" required");
    return s;
}

} // namespace vex::proc
