#pragma once
// What the first bytes of a file say it is. The content decides before the
// name wherever a file's kind is chosen (the file list's tiles, the editor),
// so a renamed icon, cursor, animated cursor or program is still recognised.

#include <cstddef>
#include <cstdint>

namespace vex {

enum class FileContent { Program, AnimatedCursor, IconDirectory, Jpeg, Xcursor, Other };

// An icon or cursor directory has only a weak signature (a Targa header can
// start the same way), so it is a guess the reader has to confirm.
FileContent SniffFileContent(const uint8_t* head, size_t size);

// The bytes SniffFileContent needs to decide.
inline constexpr size_t kFileContentHead = 12;

} // namespace vex
