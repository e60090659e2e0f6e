#include "localestate.h"

#include "core/storage/preferences.h"

LocaleState::LocaleState(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> LocaleState::load()
{
    m_persian = Preferences::instance().getString(QLatin1String(key)).value_or(QString()) == QLatin1String("fa");
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> LocaleState::setPersian(bool persian)
{
    m_persian = persian;
    Q_EMIT changed();
    Preferences::instance().setString(QLatin1String(key), locale());
    co_return;
}
