#include "livenotificationalerts.h"

#include "care/livenotificationservice.h"
#include "core/registry/providers.h"

LiveNotificationAlerts::LiveNotificationAlerts(LiveNotificationService *service)
    : LiveAlertsSwitch(service)
    , m_service(service)
{
    connect(service, &LiveNotificationService::changed, this, &LiveAlertsSwitch::changed);
}

LiveAlertsSwitch *LiveNotificationAlerts::forApp()
{
    LiveNotificationService *service = Providers::get<LiveNotificationService>();
    if (!service)
        return &StoredLiveAlertsSwitch::instance();
    // One switch per service, going with it.
    auto *alerts = service->findChild<LiveNotificationAlerts *>(QString(), Qt::FindDirectChildrenOnly);
    return alerts ? alerts : new LiveNotificationAlerts(service);
}

bool LiveNotificationAlerts::enabled() const
{
    return m_service ? m_service->enabled() : StoredLiveAlertsSwitch::instance().enabled();
}

QCoro::Task<> LiveNotificationAlerts::setEnabled(bool on)
{
    // The service stores the switch before it returns.
    if (m_service)
        m_service->setEnabled(on);
    else
        co_await StoredLiveAlertsSwitch::instance().setEnabled(on);
}
