#include "localestate.h"

#include "core/settings/preferencekeys.h"

LocaleState::LocaleState(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> LocaleState::load()
{
    m_persian = Preferences::instance().get(PreferenceKeys::locale) == QLatin1String("fa");
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> LocaleState::setPersian(bool persian)
{
    m_persian = persian;
    Q_EMIT changed();
    Preferences::instance().set(PreferenceKeys::locale, locale());
    co_return;
}
