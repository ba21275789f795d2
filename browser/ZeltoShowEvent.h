#pragma once
// The file list's event that selects a tile, registered under the name the
// rest of the program knows it by.

#include <cstdint>

#include <QEvent>

#include "platform/RegisteredEventType.h"

namespace vex {

// kMsgShow: select tile `index` of the file list (-1: the list is empty).
class ZeltoShowEvent : public QEvent {
public:
    ZeltoShowEvent(int index, uint64_t generation, bool openEditor)
        : QEvent(Type()), index(index), generation(generation), openEditor(openEditor)
    {
    }
    static QEvent::Type Type()
    {
        static const QEvent::Type type = RegisteredEventType(Name());
        return type;
    }
    static const char* Name() { return kMsgShow; }
    const int index;
    const uint64_t generation;
    const bool openEditor;
};

} // namespace vex
