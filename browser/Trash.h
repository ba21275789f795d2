#pragma once
// The desktop's trash (the freedesktop one): whether a file can go there and
// moving it. A file on the home folder's volume goes to the home trash under
// the user's data folder; a file elsewhere to its volume's own trash
// (".Trash/UID" or ".Trash-UID" at the volume's top), the way the desktop's
// file managers and Qt choose it.

#include <QString>

namespace vex {

// Whether `path` can be moved to a trash, judged without changing anything.
bool CanMoveToTrash(const QString& path);
// Whether the files of `folder` can be moved to a trash, whichever they are:
// one probe answers for a whole selection.
bool CanMoveToTrashFrom(const QString& folder);

// Moves `path` to its trash; false when it did not go (the file stays).
bool MoveToTrash(const QString& path);

} // namespace vex
