/*
 * Turns each announcement into a heap-allocated progress event posted to the receiver, and Qt's
 * event queue takes ownership of it.
 */
#include "editing/ProgressEventPoster.h"

#include <utility>

#include <QCoreApplication>

#include "editing/ProgressEvent.h"

namespace vex {

CProgressEventPoster::CProgressEventPoster(QObject* receiver) : receiver_(receiver) {}

bool CProgressEventPoster::Post(WorkerAnnouncement announcement)
{
    // QPointer reads null once the receiver is destroyed, so the announcement is dropped and false
    // returned.
    if (!receiver_) return false;
    QCoreApplication::postEvent(receiver_.data(), new CProgressEvent(std::move(announcement)));
    return true;
}

} // namespace vex
