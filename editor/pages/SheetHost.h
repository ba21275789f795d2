#pragma once
// What the tool sheet's pages ask of the bar that holds them: the editor they
// show and the active child window's commands. The General Info Bar
// implements it; the pages know nothing more of the bar or the window.

#include <QIcon>

namespace vex {

class CIconView;

class CSheetHost {
public:
    virtual ~CSheetHost() = default;
    // The editor of the active child window, or null.
    virtual CIconView* ActiveEditor() const = 0;
    // Button pictures by command id; a null icon where there is none.
    virtual QIcon CommandIcon(int id) const = 0;
    // A command of the active child window, and its enable state.
    virtual void RunChildCommand(int id) = 0;
    virtual bool ChildCommandEnabled(int id) const = 0;
};

} // namespace vex
