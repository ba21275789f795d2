/*
 * Wraps a worker announcement in a Qt event whose type is looked up by the progress message name.
 */
#include "editing/ProgressEvent.h"

#include <QObject>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vex {

CProgressEvent::CProgressEvent(WorkerAnnouncement announcement)
    : QEvent(ProgressType()), announcement_(std::move(announcement))
{
}

CProgressEvent::~CProgressEvent() = default;

QEvent::Type CProgressEvent::ProgressType()
{
    // Every call asks for the same name, so it returns one shared type.
    return RegisteredEventType(kProgressMessageName);
}

} // namespace vex
