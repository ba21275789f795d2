#pragma once
// What the text tool reads of the text page at the moment of use.

#include <cstdint>
#include <string>

#include "editing/templates/TemplateInfo.h"

namespace vex {

inline constexpr const char* kDefaultToolText = "This is a sample text.";

// The page's font starts as an all-zero record: the default face at the
// default size and normal weight.
inline FontRecord EmptyFontRecord()
{
    FontRecord f;
    f.height = 0;
    f.width = 0;
    f.orientation = 0;
    f.weight = 0;
    return f;
}

struct TextToolSettings {
    std::string text = kDefaultToolText; // UTF-8
    int32_t angle = 0;                   // degrees, 0..359
    bool asTemplate = true;              // "Text as template."
    bool transparentBackground = true;   // "Transparent Bk."
    bool addArrow = true;                // "Add an arrow."
    FontRecord font = EmptyFontRecord();
    uint32_t colour = 0; // 0x00BBGGRR

    friend bool operator==(const TextToolSettings&, const TextToolSettings&) = default;
};

} // namespace vex
