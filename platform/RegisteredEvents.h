#pragma once
// Event types registered by name (kMsgShow, kMsgUpdateList, kMsgProgress in
// platform/RegisteredEventType.h), shared by every window of the program. One
// name always gives the same type for the life of the process.

#include <QEvent>

#include "platform/RegisteredEventType.h"

namespace vex {

// An event carrying the two message parameters.
class RegisteredEvent : public QEvent {
public:
    RegisteredEvent(const char* name, long long wparam, long long lparam)
        : QEvent(RegisteredEventType(name)), wparam_(wparam), lparam_(lparam) {}
    long long WParam() const { return wparam_; }
    long long LParam() const { return lparam_; }

private:
    long long wparam_;
    long long lparam_;
};

} // namespace vex
