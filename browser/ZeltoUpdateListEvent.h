#pragma once
// The frame strip's event that redraws one thumbnail, registered under the
// name the rest of the program knows it by.

#include <memory>

#include <QEvent>

#include "image/Raster.h"
#include "platform/RegisteredEventType.h"

namespace vex {

// kMsgUpdateList: rebuild the thumbnail of frame `index` from `frame`.
// The frame travels as a shared copy, so the sender keeps nothing alive.
class ZeltoUpdateListEvent : public QEvent {
public:
    ZeltoUpdateListEvent(int index, std::shared_ptr<const Raster> frame)
        : QEvent(Type()), index(index), frame(std::move(frame))
    {
    }
    static QEvent::Type Type()
    {
        static const QEvent::Type type = RegisteredEventType(Name());
        return type;
    }
    static const char* Name() { return kMsgUpdateList; }
    const int index;
    const std::shared_ptr<const Raster> frame;
};

} // namespace vex
