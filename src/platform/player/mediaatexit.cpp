/*
 * Hooks a one-time cleanup of posted events into application shutdown; a call before the
 * application exists changes nothing.
 */
#include "platform/player/mediaatexit.h"

#include <QCoreApplication>

namespace {

void dropQueuedEvents()
{
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace

void MediaAtExit::install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    qAddPostRoutine(dropQueuedEvents);
}
