#pragma once
// Event types registered by name. One name always gives the same type for the
// life of the process, whichever layer asks first.

#include <QEvent>

namespace vex {

// The names the program's windows register their messages under: the file
// list selects a tile, the frame strip rebuilds one thumbnail, a worker
// announces an image operation to the editor.
inline constexpr char kMsgShow[] = "Zelto.Show";
inline constexpr char kMsgUpdateList[] = "Zelto.UpdateList";
inline constexpr char kMsgProgress[] = "Zelto.Progress";

// The type registered under `name`, registering it on first use. Safe from
// any thread. Returns QEvent::None when Qt has no free type left.
QEvent::Type RegisteredEventType(const char* name);

} // namespace vex
