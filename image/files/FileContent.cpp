/*
 * Classifies a file from its first bytes by fixed signatures at fixed offsets. The first match
 * wins, and anything unmatched is Other.
 */
#include "image/files/FileContent.h"

#include <cstring>

namespace vex {

FileContent SniffFileContent(const uint8_t* head, size_t n)
{
    // The length test stops a comparison from reading past the n bytes given.
    const auto startsWith = [&](size_t at, const char* text) {
        const size_t len = std::strlen(text);
        return n >= at + len && std::memcmp(head + at, text, len) == 0;
    };
    if (startsWith(0, "MZ")) return FileContent::Program;
    if (startsWith(0, "RIFF") && startsWith(8, "ACON")) return FileContent::AnimatedCursor;
    // X11 cursors have no extension: their signature alone tells them.
    if (startsWith(0, "Xcur")) return FileContent::Xcursor;
    // This needs six bytes although only four are compared, so a shorter head is Other.
    if (n >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0)
        return FileContent::IconDirectory;
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return FileContent::Jpeg;
    return FileContent::Other;
}

} // namespace vex
