#pragma once
// Every image operation described once as data: its name, its parameters with
// their ranges and defaults, the code the editor's workers start it with, and
// how to run it. The command-line tool and the workers read this table, and
// so will the dialogs that offer the operations.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/Raster.h"

namespace vex {

// The codes the editor's worker threads start operations with; each is the
// worker column of one row of the table (two rows for kWorkerColorize).
enum WorkerCode : int32_t {
    kWorkerBlur = 0,
    kWorkerFloodFill = 1,
    kWorkerResize = 2,
    kWorkerRotate = 3,
    kWorkerEmboss = 4,
    kWorkerSoften = 5,
    kWorkerSharpen = 6,
    kWorkerEdge = 7,
    kWorkerGaussian2x2 = 8,
    kWorkerGaussian3x3 = 9,
    kWorkerGaussian5x5 = 16,
    kWorkerGaussian7x7 = 17,
    kWorkerAddBorder = 18,
    kWorkerJitter = 19,
    kWorkerContour = 20,
    kWorkerDilate = 21,
    kWorkerErode = 22,
    kWorkerMedian = 23,
    kWorkerNoise = 24,
    kWorkerColorize = 25,
    kWorkerGamma = 32,
    kWorkerThreshold = 33,
    kWorkerMirror = 34,
    kWorkerFlip = 35,
    kWorkerSetPalette = 36,
    kWorkerShear = 37,
};

// A worker carries five integers, and for a colour list up to 256 entries.
inline constexpr int kWorkerParamCount = 5;
inline constexpr int kWorkerPaletteMax = 256;

} // namespace vex

namespace vex::proc {

// How a worker's integers become parameters, one integer per parameter in
// order: Int as it is, Float in thousandths (angle x 1000), Colour as a
// COLORREF 0x00BBGGRR, ColourList as the number of entries it takes from
// the worker's palette. IntList and Image never come from a worker.
enum class ParamKind {
    Int,        // whole number within [min, max]
    Float,      // number within [min, max]
    Colour,     // #rrggbb or #rrggbbaa (the last byte is the fourth byte)
    IntList,    // comma-separated whole numbers
    ColourList, // comma-separated colours; at most max of them when max > 0
    Image,      // another image (a file for the tool)
};

struct ParamSpec {
    const char* name;
    ParamKind kind;
    double min;
    double max;
    const char* defaultText; // nullptr: the value must be given
    const char* help;
};

struct ParamValue {
    double number = 0;
    RgbQuad colour;
    std::vector<int32_t> ints;
    std::vector<RgbQuad> colours;
    const Raster* image = nullptr;
};

using OperationRun = bool (*)(Raster& image, const std::vector<ParamValue>& args);

// Rows that share a worker code are told apart by the worker's first
// integer; such a row's parameters start at the second one.
enum class WorkerChoice : uint8_t { None, FirstNonZero, FirstZero };

inline constexpr int32_t kNoWorkerCode = -1;

struct WorkerBinding {
    int32_t code = kNoWorkerCode;
    WorkerChoice choice = WorkerChoice::None;
};

struct OperationSpec {
    const char* name;
    const char* family;
    const char* summary;
    std::vector<ParamSpec> params;
    OperationRun run;
    WorkerBinding worker = {};
};

// The square kernels the editor offers (rows from the bottom offset upward).
struct KernelPreset {
    const char* name;
    const char* label;
    int32_t size;
    std::vector<int32_t> kernel;
    int32_t divisor;
    int32_t offset;
};

const std::vector<OperationSpec>& Operations();
const OperationSpec* FindOperation(std::string_view name);
const std::vector<KernelPreset>& KernelPresets();

// The row a worker runs for its code and first integer; nullptr when none.
const OperationSpec* FindWorkerOperation(int32_t code, int32_t first);

// The row's arguments from a worker's integers and palette. False when the
// row cannot come from a worker or a value lies outside its range.
bool WorkerArguments(const OperationSpec& op, const int32_t (&values)[kWorkerParamCount],
                     const std::vector<RgbQuad>& palette, std::vector<ParamValue>& out);

// Reads one parameter from text (not Image, which the caller loads).
// On failure returns false with the reason in error.
bool ParseParam(const ParamSpec& spec, const std::string& text, ParamValue& out, std::string& error);

// The parameter's kind, range and default in one line, for listings.
std::string DescribeParam(const ParamSpec& spec);

} // namespace vex::proc
