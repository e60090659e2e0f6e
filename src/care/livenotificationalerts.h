#pragma once

#include "account/livealertsswitch.h"

#include <QPointer>

class LiveNotificationService;

// The live-alert switch of the app's live notifications, for the screens that turn alerts on: the
// service keeps the flag and starts or stops its polling with it.
class LiveNotificationAlerts final : public LiveAlertsSwitch
{
    Q_OBJECT
public:
    explicit LiveNotificationAlerts(LiveNotificationService *service);

    // The provided service's switch; the stored flag alone when the app has no service (a screen
    // made on its own).
    static LiveAlertsSwitch *forApp();

    bool enabled() const override;
    QCoro::Task<> setEnabled(bool on) override;

private:
    QPointer<LiveNotificationService> m_service;
};
