/*
 * Keeps the language as one flag in memory and as a short code in the preferences.
 */
#include "localestate.h"

#include "core/app/appcontext.h"
#include "core/settings/preferencekeys.h"

LocaleState::LocaleState(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> LocaleState::load()
{
    // Any stored text but exactly "fa" means English.
    m_persian = zvApp().preferences().get(PreferenceKeys::locale) == QLatin1String("fa");
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> LocaleState::setPersian(bool persian)
{
    m_persian = persian;
    Q_EMIT changed();
    zvApp().preferences().set(PreferenceKeys::locale, locale());
    co_return;
}
