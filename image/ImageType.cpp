/*
 * Answers questions about types from the rows of kFormatRows: a file name's type by its extension,
 * a type's extensions and name, and the dialogs' filter string. FileDialogFilter builds that
 * string once, and while doing so FilterEntry adds each row's patterns to the list of every format
 * that comes first.
 */
#include "image/ImageType.h"

#include <algorithm>
#include <cctype>

#include "image/FormatTable.h"

namespace vex {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

uint32_t TypeFromName(std::string_view name)
{
    auto dot = name.rfind('.');
    // With no dot the whole name is the extension, so "photo.JPG" gives "jpg" and TypeJpg; a name
    // ending in a dot gives an empty extension and TypeUnknown.
    std::string ext = Lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    if (ext.empty()) return TypeUnknown;
    // Rows are searched in table order and the first match wins; extensions with namesType false,
    // such as dib, never name a type.
    for (const FormatRow& row : kFormatRows)
        for (const FormatExtension& e : row.extensions)
            if (e.namesType && e.name == ext) return row.type;
    return TypeUnknown;
}

std::string TypeExtension(uint32_t type, int k)
{
    const FormatRow* row = FindFormat(type);
    // k runs from 0 to 2; an unused slot gives an empty string.
    if (!row || k < 0 || static_cast<size_t>(k) >= row->extensions.size()) return {};
    return std::string(row->extensions[static_cast<size_t>(k)].name);
}

std::string TypeDescription(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row ? std::string(row->name) : std::string();
}

namespace {

// Whether a list of "*.ext;" patterns, each after a space or a bar, holds one.
bool ListsPattern(const std::string& list, const std::string& pattern)
{
    // A match counts only at the list's start or after a space or a bar, so a pattern is never
    // found inside a longer one.
    for (size_t at = list.find(pattern); at != std::string::npos; at = list.find(pattern, at + 1))
        if (at == 0 || list[at - 1] == ' ' || list[at - 1] == '|') return true;
    return false;
}

} // namespace

std::string FilterEntry(uint32_t type, std::string& allPatterns)
{
    const FormatRow* row = FindFormat(type);
    // A type without extensions has no pattern to offer.
    if (!row || row->extensions[0].name.empty()) return {};
    // For Bitmaps this builds "Bitmaps, (*.bmp; *.dib)| *.bmp; *.dib;", and the last ';' later
    // becomes '|'.
    std::string entry = std::string(row->name) + ", " + std::string(row->filterPatterns) + "|";
    for (const FormatExtension& e : row->extensions) {
        if (e.name.empty()) break;
        std::string pattern = " *." + std::string(e.name) + ";";
        entry += pattern;
        // The leading space is dropped for the search, so the bmp, cur and ani patterns already in
        // the list are not added twice.
        if (!ListsPattern(allPatterns, pattern.substr(1))) allPatterns += pattern;
    }
    entry.back() = '|';
    return entry;
}

std::string FileDialogFilter(int filterIndex)
{
    // Built once; position 0 is the list of every format, then each row in
    // its filter place.
    static const std::string filter = [] {
        std::string all = "All supported formats (*.bmp; *.cur; *.ani etc...)|*.bmp; *.cur; *.ani;";
        std::string entries;
        for (uint32_t t : kFilterTypes) entries += FilterEntry(t, all);
        // The result is the list of every format, then each row's "description|patterns|" entry,
        // then a final bar.
        return all + "|" + entries + "|";
    }();
    if (filterIndex < 0) return filter;
    // The list of every format saves as the first format does.
    const size_t place = filterIndex == 0 ? 0 : static_cast<size_t>(filterIndex) - 1;
    if (place >= kFilterTypes.size()) return {};
    return std::string(FindFormat(kFilterTypes[place])->saveExtension);
}

bool IsMultiFrameType(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    // Animated-cursor steps (FrameReads::Steps) are not counted here, and neither are single
    // pictures.
    return row && (row->reads == FrameReads::ByIndex || row->reads == FrameReads::OnePass);
}

bool FrameDelayIsMilliseconds(uint32_t type) { return DelayUnitOf(type) == DelayUnit::Milliseconds; }

uint32_t FrameDelayToMs(uint32_t delay, uint32_t type)
{
    // Formats without delays are timed in sixtieths; a GIF delay of 5 hundredths gives
    // (5·1000+50)/100 = 50 ms.
    return ConvertDelay(delay, TimingUnitOf(type), DelayUnit::Milliseconds);
}

} // namespace vex
