#pragma once

#include "platform/notifications/desktopnotifications.h"

#include <QCoroSignal>
#include <QList>
#include <stdexcept>

// The desktop's notification area for tests: records what was shown; can refuse to start or to
// show, from a given notice on.
class FakeDesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    using DesktopNotifications::DesktopNotifications;

    QList<DesktopNotification> shown;
    int initializeCalls = 0;
    bool failInitialize = false;
    // Notices whose title is in here are refused.
    QStringList refuseTitles;
    bool refuseAll = false;
    // While set, a notice waits for release() before the desktop shows it.
    bool hold = false;

    QCoro::Task<> initialize() override
    {
        ++initializeCalls;
        if (failInitialize)
            throw std::runtime_error("no notification service");
        co_return;
    }

    QCoro::Task<> show(DesktopNotification notice) override
    {
        if (hold)
            co_await qCoro(this, &FakeDesktopNotifications::released);
        if (refuseAll || refuseTitles.contains(notice.title))
            throw std::runtime_error("refused");
        shown << notice;
    }

    void tap(const QString &payload) { Q_EMIT tapped(payload); }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};
