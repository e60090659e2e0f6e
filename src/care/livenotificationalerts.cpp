#include "livenotificationalerts.h"

#include "care/livenotificationservice.h"
#include "core/registry/providers.h"

LiveNotificationAlerts::LiveNotificationAlerts(LiveNotificationService *service, QObject *parent)
    : LiveAlertsSwitch(parent)
    , m_service(service)
{
    if (service)
        connect(service, &LiveNotificationService::changed, this, &LiveAlertsSwitch::changed);
}

LiveAlertsSwitch *LiveNotificationAlerts::forApp()
{
    return Providers::get<LiveAlertsSwitch>();
}

bool LiveNotificationAlerts::enabled() const
{
    return m_service && m_service->enabled();
}

QCoro::Task<> LiveNotificationAlerts::setEnabled(bool on)
{
    // The service stores the switch before it returns.
    if (m_service)
        m_service->setEnabled(on);
    co_return;
}
