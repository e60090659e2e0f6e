#pragma once

#include <QCoroTask>
#include <QObject>

// The live-alert switch as the live screen's notify-me action sees it: whether alerts for followed
// channels going live are on, and turning them on. The app's live notifications own the real switch
// and its polling (LiveNotificationAlerts); StoredLiveAlertsSwitch keeps the stored flag where they
// are not there.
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

// The switch in the preferences store ("zv_live_notifs", on when nothing is stored).
class StoredLiveAlertsSwitch final : public LiveAlertsSwitch
{
    Q_OBJECT
public:
    using LiveAlertsSwitch::LiveAlertsSwitch;
    static StoredLiveAlertsSwitch &instance();

    bool enabled() const override;
    QCoro::Task<> setEnabled(bool on) override;

    static constexpr const char *key = "zv_live_notifs";
};
