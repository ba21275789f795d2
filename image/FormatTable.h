#pragma once
// One row per file format: every fact the program keeps about a format. The
// type lists and lookups, the guessing order, the save checks, the frame
// reader and writer, the associations and the desktop entry's MimeType line
// (written at build time by tools/FormatRowsGen.cpp) all read these rows.
// A new format is its codec, one row here, its fuzz target and its tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "image/FrameDelay.h"
#include "image/ImageTypeId.h"

namespace vex {

// How the frames of a file are read.
enum class FrameReads : uint8_t {
    One,     // one picture
    ByIndex, // frame k is decoded by asking the reader for frame k
    OnePass, // every frame from one pass over the stream
    Steps,   // animation steps, read from a whole file only; never guessed
};

// What a writer takes.
enum class FrameWrites : uint8_t {
    Nothing,   // read only
    One,       // one picture per file
    Many,      // one picture or a list of frames
    ListsOnly, // frame lists only, even of one frame
};

// How the frames of a file play as an animation.
enum class FramePlay : uint8_t {
    Never,    // the frames are pictures or pages of their own
    InTurn,   // two or more frames play one after the other
    EachSize, // the frames of each size play in turn; a size met twice animates
};

// Which paletted pictures a writer takes.
enum class PaletteRule : uint8_t {
    Any,
    GreyOnly,  // grey or true-colour pictures only
    MustCarry, // a picture of 8 bits or fewer must carry its palette
};

// What a file of the format can hold, as the save checks apply it.
struct FormatLimits {
    uint32_t maxSide = 0;       // largest width and height of a picture; 0: none
    uint32_t storedSideMax = 0; // largest side the header can store; 0: none
    uint8_t minBpp = 0;         // fewest bits per pixel written
    uint8_t maxBpp = 32;        // most bits per pixel written
    uint8_t listMaxBpp = 32;    // most bits per pixel of each frame of a list
    PaletteRule palette = PaletteRule::Any;
    bool iconFamily = false;    // icons and cursors: one limit, one message
    bool oneScreen = false;     // every frame of a list lies on one screen, the canvas's size
};

struct FormatExtension {
    std::string_view name;         // lower case, without the dot
    std::string_view associatedAs; // MIME type the associations offer it under; empty: not offered
    bool namesType = true;         // a file name ending so is taken as this type
};

struct FormatRow {
    uint32_t type = TypeUnknown;
    std::string_view name;                          // as the dialogs' filters show it
    std::array<FormatExtension, 3> extensions = {}; // in the order TypeExtension gives them
    std::string_view filterPatterns;                // the filter's own "(*.a; *.b)" text
    std::string_view saveExtension;                 // given to a name saved under this filter
    std::string_view desktopMimeTypes;              // ';'-separated, opened from the desktop
    uint8_t filterPlace = 0;                        // place in the open/save filter, from 1; 0: not listed
    uint8_t guessPlace = 0;                         // turn when a type is unknown, from 1; 0: never guessed
    FrameReads reads = FrameReads::One;
    FrameWrites writes = FrameWrites::One;
    DelayUnit delays = DelayUnit::None;
    FramePlay plays = FramePlay::Never;
    FormatLimits holds = {};
    bool hotspots = false; // frames carry a pointer's hotspot (cursor formats)
};

// Row k describes type id k; row 0 (no type) is empty.
inline constexpr FormatRow kFormatRows[] = {
    {},
    {.type = TypeBmp, .name = "Bitmaps", .extensions = {{{"bmp", "image/bmp"}, {"dib", "image/bmp", false}}},
     .filterPatterns = "(*.bmp; *.dib)", .saveExtension = "bmp", .desktopMimeTypes = "image/bmp",
     .filterPlace = 1, .guessPlace = 1},
    {.type = TypeGif, .name = "Graphics Interchange Format", .extensions = {{{"gif", "image/gif"}}},
     .filterPatterns = "(*.gif)", .saveExtension = "gif", .desktopMimeTypes = "image/gif", .filterPlace = 6,
     .guessPlace = 5, .reads = FrameReads::OnePass, .writes = FrameWrites::Many, .delays = DelayUnit::Hundredths,
     .plays = FramePlay::InTurn, .holds = {.listMaxBpp = 8, .oneScreen = true}},
    {.type = TypeJpg, .name = "JPEG File Interchange Format file",
     .extensions = {{{"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}}}, .filterPatterns = "(*.jpg; *.jpeg)",
     .saveExtension = "jpg", .desktopMimeTypes = "image/jpeg", .filterPlace = 5, .guessPlace = 2,
     .holds = {.palette = PaletteRule::GreyOnly}},
    {.type = TypePng, .name = "Portable Network Graphics", .extensions = {{{"png", "image/png"}}},
     .filterPatterns = "(*.png)", .saveExtension = "png", .desktopMimeTypes = "image/png", .filterPlace = 7,
     .guessPlace = 6},
    {.type = TypeIco, .name = "Icons", .extensions = {{{"ico", "image/vnd.microsoft.icon"}}},
     .filterPatterns = "(*.ico)", .saveExtension = "ico", .desktopMimeTypes = "image/x-icon;image/vnd.microsoft.icon",
     .filterPlace = 2, .guessPlace = 4, .reads = FrameReads::ByIndex, .writes = FrameWrites::Many,
     .holds = {.maxSide = 256, .palette = PaletteRule::MustCarry, .iconFamily = true}},
    {.type = TypeCur, .name = "Cursor", .extensions = {{{"cur", "image/x-win-bitmap"}}}, .filterPatterns = "(*.cur)",
     .saveExtension = "cur", .desktopMimeTypes = "image/x-win-bitmap", .filterPlace = 3, .guessPlace = 3,
     .reads = FrameReads::ByIndex, .writes = FrameWrites::Many, .holds = {.maxSide = 256, .iconFamily = true},
     .hotspots = true},
    {.type = TypeTif, .name = "Tagged Image File", .extensions = {{{"tiff", "image/tiff"}, {"tif", "image/tiff"}}},
     .filterPatterns = "(*.tif; *.tiff)", .saveExtension = "tif", .desktopMimeTypes = "image/tiff", .filterPlace = 8,
     .guessPlace = 7, .reads = FrameReads::ByIndex, .writes = FrameWrites::Many},
    {.type = TypeTga, .name = "Truevision Targa", .extensions = {{{"tga", "image/x-tga"}}}, .filterPatterns = "(*.tga)",
     .saveExtension = "tga", .desktopMimeTypes = "image/x-tga", .filterPlace = 9, .guessPlace = 9,
     .holds = {.storedSideMax = 65535, .minBpp = 8}},
    {.type = TypePcx, .name = "Paintbrush", .extensions = {{{"pcx", "image/vnd.zbrush.pcx"}}},
     .filterPatterns = "(*.pcx)", .saveExtension = "pcx", .desktopMimeTypes = "image/x-pcx;image/vnd.zbrush.pcx",
     .filterPlace = 10, .guessPlace = 10, .holds = {.storedSideMax = 65535}},
    {.type = TypeWbmp, .name = "WBMP", .extensions = {{{"wbmp", "image/vnd.wap.wbmp"}}}, .filterPatterns = "(*.wbmp)",
     .saveExtension = "wbmp", .desktopMimeTypes = "image/vnd.wap.wbmp", .filterPlace = 11, .guessPlace = 11,
     .holds = {.maxSide = 255, .minBpp = 1, .maxBpp = 1}},
    {.type = TypeWmf, .name = "Windows Metafile/Enhanced Metafile",
     .extensions = {{{"emf", "image/emf"}, {"wmf", "image/wmf"}}}, .filterPatterns = "(*.wmf; *.emf)",
     .saveExtension = "wmf", .desktopMimeTypes = "image/wmf;image/x-wmf;image/emf;image/x-emf", .filterPlace = 12,
     .guessPlace = 12, .writes = FrameWrites::Nothing},
    {.type = TypeJp2, .name = "JP2", .extensions = {{{"jp2", "image/jp2"}, {"j2k", "image/x-jp2-codestream"}}},
     .filterPatterns = "(*.jp2; *.j2k)", .saveExtension = "jp2", .desktopMimeTypes = "image/jp2", .filterPlace = 13,
     .guessPlace = 13, .reads = FrameReads::ByIndex, .holds = {.palette = PaletteRule::GreyOnly}},
    {.type = TypeJpc, .name = "JPC",
     .extensions = {{{"j2c", "image/x-jp2-codestream"}, {"jpc", "image/x-jp2-codestream"}}},
     .filterPatterns = "(*.jpc; *.j2c)", .saveExtension = "jpc", .desktopMimeTypes = "image/x-jp2-codestream",
     .filterPlace = 14, .reads = FrameReads::ByIndex, .holds = {.palette = PaletteRule::GreyOnly}},
    // PGX holds one grey channel; it has no MIME type to be offered under.
    {.type = TypePgx, .name = "PGX", .extensions = {{{"pgx", ""}}}, .filterPatterns = "(*.pgx)",
     .saveExtension = "pgx", .desktopMimeTypes = "image/x-pgx", .filterPlace = 15,
     .holds = {.maxBpp = 16, .palette = PaletteRule::GreyOnly}},
    {.type = TypePnm, .name = "PNM",
     .extensions = {{{"pnm", "image/x-portable-anymap"}, {"pgm", "image/x-portable-graymap"},
                     {"ppm", "image/x-portable-pixmap"}}},
     .filterPatterns = "(*.pnm; *.pgm; *.ppm)", .saveExtension = "pnm",
     .desktopMimeTypes = "image/x-portable-anymap;image/x-portable-graymap;image/x-portable-pixmap",
     .filterPlace = 17, .holds = {.palette = PaletteRule::GreyOnly}},
    {.type = TypeRas, .name = "RAS", .extensions = {{{"ras", "image/x-cmu-raster"}}}, .filterPatterns = "(*.ras)",
     .saveExtension = "ras", .desktopMimeTypes = "image/x-sun-raster", .filterPlace = 16,
     .holds = {.palette = PaletteRule::GreyOnly}},
    {.type = TypeAni, .name = "Animated Cursor", .extensions = {{{"ani", "application/x-navi-animation"}}},
     .filterPatterns = "(*.ani)", .saveExtension = "ani", .desktopMimeTypes = "application/x-navi-animation",
     .filterPlace = 4, .reads = FrameReads::Steps, .writes = FrameWrites::ListsOnly, .delays = DelayUnit::Sixtieths,
     .plays = FramePlay::InTurn, .holds = {.maxSide = 256, .iconFamily = true}, .hotspots = true},
    // X11 cursor files have no extension: found by their signature only.
    {.type = TypeXcur, .name = "X11 Cursor", .desktopMimeTypes = "image/x-xcursor", .guessPlace = 8,
     .reads = FrameReads::OnePass, .writes = FrameWrites::Many, .delays = DelayUnit::Milliseconds,
     .plays = FramePlay::EachSize, .hotspots = true},
};

static_assert(std::size(kFormatRows) == kLastImageType + 1, "one row per type id");
static_assert([] {
    for (uint32_t k = 0; k < std::size(kFormatRows); ++k)
        if (kFormatRows[k].type != k) return false;
    return true;
}(), "row k describes type k");

// Programs and libraries whose icons are read: opened from the desktop too.
inline constexpr std::string_view kProgramMimeTypes =
    "application/x-icl;application/x-ms-dos-executable;application/x-msdownload;"
    "application/vnd.microsoft.portable-executable;application/x-ms-ne-executable";

// The row of a type id, or null for no type and ids past the table.
constexpr const FormatRow* FindFormat(uint32_t type)
{
    return type != TypeUnknown && type < std::size(kFormatRows) ? &kFormatRows[type] : nullptr;
}

// The unit a type's frame delays are counted in (None: it keeps none).
constexpr DelayUnit DelayUnitOf(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row ? row->delays : DelayUnit::None;
}

// The unit a frame of this type is timed in: its format's, or the editor's
// 1/60 s for frames whose format keeps no delays.
constexpr DelayUnit TimingUnitOf(uint32_t type)
{
    const DelayUnit unit = DelayUnitOf(type);
    return unit == DelayUnit::None ? DelayUnit::Sixtieths : unit;
}

// A frame's delay counted in `to`: converted from its type's unit. A frame
// of a format without delays carries the count it was given, kept as it is.
constexpr uint32_t DelayIn(uint32_t delay, uint32_t frameType, DelayUnit to)
{
    return ConvertDelay(delay, DelayUnitOf(frameType), to);
}

// How the frames of a file of this type play (Never for no type).
constexpr FramePlay PlayOf(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row ? row->plays : FramePlay::Never;
}

// Whether frames of this type carry a hotspot.
constexpr bool HasHotspots(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->hotspots;
}

constexpr bool WritesFrameLists(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && (row->writes == FrameWrites::Many || row->writes == FrameWrites::ListsOnly);
}

constexpr bool IsIconFamily(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->holds.iconFamily;
}

// The types read, in order, when a stream's type is unknown.
inline constexpr auto kGuessedTypes = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const FormatRow& row : kFormatRows) n += row.guessPlace != 0;
        return n;
    }();
    std::array<uint32_t, count> order{};
    for (const FormatRow& row : kFormatRows)
        if (row.guessPlace != 0) order[row.guessPlace - 1] = row.type;
    return order;
}();

// The types of the open/save filter, in their places.
inline constexpr auto kFilterTypes = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const FormatRow& row : kFormatRows) n += row.filterPlace != 0;
        return n;
    }();
    std::array<uint32_t, count> order{};
    for (const FormatRow& row : kFormatRows)
        if (row.filterPlace != 0) order[row.filterPlace - 1] = row.type;
    return order;
}();

} // namespace vex
