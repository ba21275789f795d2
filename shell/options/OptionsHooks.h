#pragma once
// What applying the options dialog changes outside the settings.

#include <cstdint>
#include <functional>

namespace vex {

struct OptionsHooks {
    // The search pattern list changed: the active browser lists its folder again.
    std::function<void()> reloadFileList;
    // The undo depth changed: the active editor takes it.
    std::function<void(uint32_t)> setUndoDepth;
};

} // namespace vex
