#pragma once
// hyprcursor themes: manifest.hl beside a folder of shapes, each shape one
// zip archive (SHAPE.hlc) holding meta.hl and its PNG images.

#include <filesystem>
#include <string>

#include "theme/CursorImages.h"
#include "theme/CursorRoles.h"

namespace vex {

std::string HyprManifestText(const std::string& name, const std::string& description);

// meta.hl of one shape: the hotspot as fractions of the image's sides (taken
// from the largest size), every alias as an override, and one define_size
// line per size and frame (with the frame's time when animated).
std::string HyprMetaText(const CursorRole& role, const ThemeCursor& sized);

// The name of a size's frame in the archive: SIZE.png, or SIZE_FRAME.png
// when animated.
std::string HyprImageName(uint32_t size, size_t frame, bool animated);

// Writes SHAPE.hlc (shape = the role's X name) into `shapesDir`.
bool WriteHyprShape(const std::filesystem::path& shapesDir, const CursorRole& role, const ThemeCursor& sized,
                    std::string& error);

} // namespace vex
