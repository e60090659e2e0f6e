/*
 * Stores the live-alert switch as one Preferences flag, read afresh on each call and taken as on
 * when nothing is stored. All callers of instance() share one object, made on first use.
 */
#include "livealertsswitch.h"

#include "core/storage/preferences.h"

StoredLiveAlertsSwitch &StoredLiveAlertsSwitch::instance()
{
    static StoredLiveAlertsSwitch *shared = new StoredLiveAlertsSwitch;
    return *shared;
}

bool StoredLiveAlertsSwitch::enabled() const
{
    return Preferences::instance().getBool(QString::fromLatin1(key)).value_or(true);
}

QCoro::Task<> StoredLiveAlertsSwitch::setEnabled(bool on)
{
    Preferences::instance().setBool(QString::fromLatin1(key), on);
    Q_EMIT changed();
    co_return;
}
