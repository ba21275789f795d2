#pragma once
// Writing a file so that a failure never damages what was there before: the
// data goes to a temporary file beside the target, which replaces the target
// only when every write and the close succeeded.
//
// The target is the file a symbolic link points to (the link itself stays a
// link), and the new file takes the old one's permissions and, where the
// system allows it, its owner. A target that is read-only, or that is not a
// regular file (a folder, a device, a pipe), is refused before anything is
// written: the save never changes permissions to get through. A save also
// removes the temporary files earlier saves of the same target left behind
// when they were killed (only names it makes, only those a minute old).

#include <cstdio>
#include <functional>
#include <string>

namespace vex {

enum class SafeWriteResult { Written, CannotOpen, WriterFailed, CannotCommit };

// `systemError`, when given, receives the system's error number of a failure
// (0 when the writer itself failed without one).
SafeWriteResult WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer,
                                int* systemError = nullptr);

// The file a save of `path` replaces: `path` with every symbolic link along
// the final name followed. False for a loop of links.
bool ResolveSaveTarget(const std::string& path, std::string& resolved);

} // namespace vex
