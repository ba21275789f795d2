#pragma once
// A template layer floating above a frame: its picture, the description it
// is drawn from and, for a text template, its text.

#include <optional>
#include <string>

#include "editing/FrameImage.h"
#include "editing/TemplateInfo.h"

namespace vex {

class CTemplateLayer {
public:
    CFrameImage picture;
    TemplateInfo description;
    std::optional<std::string> text;
};

} // namespace vex
