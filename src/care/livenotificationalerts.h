#pragma once

#include "account/livealertsswitch.h"

#include <QPointer>

class LiveNotificationService;

// The live-alert switch of the app's live notifications, for the screens that turn alerts on: the
// service keeps the flag and starts or stops its polling with it. The root provides it as the app's
// LiveAlertsSwitch.
class LiveNotificationAlerts final : public LiveAlertsSwitch
{
    Q_OBJECT
public:
    explicit LiveNotificationAlerts(LiveNotificationService *service, QObject *parent = nullptr);

    // The app's switch; null when the app provides none (a screen made on its own).
    static LiveAlertsSwitch *forApp();

    // Off once the service has gone.
    bool enabled() const override;
    QCoro::Task<> setEnabled(bool on) override;

private:
    QPointer<LiveNotificationService> m_service;
};
