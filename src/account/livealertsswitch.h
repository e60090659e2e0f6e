#pragma once

#include <QCoroTask>
#include <QObject>

// The live-alert switch as the live screen's notify-me action sees it: whether alerts for followed
// channels going live are on, and turning them on. The root provides the app's (Providers): the
// switch of its live notifications, which own the flag and their polling (LiveNotificationAlerts).
class LiveAlertsSwitch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool enabled() const = 0;
    // Completes once the switch is stored.
    virtual QCoro::Task<> setEnabled(bool on) = 0;

Q_SIGNALS:
    void changed();
};
