#include "updatenoticestate.h"

#include "core/net/apiexception.h"
#include "core/storage/preferences.h"

namespace {
void check(bool stored)
{
    if (!stored)
        throw ApiException(QStringLiteral("Could not save the update badges"));
}
} // namespace

UpdateNoticeState::UpdateNoticeState(QObject *parent)
    : QObject(parent)
{
}

void UpdateNoticeState::load()
{
    const Preferences &prefs = Preferences::instance();
    m_you = prefs.getBool(preferenceKey(youKey)).value_or(false);
    m_settings = prefs.getBool(preferenceKey(settingsKey)).value_or(false);
    Q_EMIT changed();
}

void UpdateNoticeState::storeBadges()
{
    Preferences &prefs = Preferences::instance();
    check(prefs.setBool(preferenceKey(youKey), m_you));
    check(prefs.setBool(preferenceKey(settingsKey), m_settings));
}

void UpdateNoticeState::markUpdateAvailable(int versionCode)
{
    Preferences &prefs = Preferences::instance();
    const qint64 previous = prefs.getInt(preferenceKey(codeKey)).value_or(0);
    check(prefs.setInt(preferenceKey(codeKey), versionCode));
    if (versionCode > previous || (!m_you && !m_settings)) {
        m_you = true;
        m_settings = false;
        Q_EMIT changed();
        storeBadges();
        return;
    }
    Q_EMIT changed();
}

void UpdateNoticeState::clearAll()
{
    m_you = false;
    m_settings = false;
    Q_EMIT changed();
    storeBadges();
    Preferences::instance().remove(preferenceKey(codeKey));
}

void UpdateNoticeState::clearSettingsBadge()
{
    if (!m_settings)
        return;
    m_settings = false;
    Q_EMIT changed();
    check(Preferences::instance().setBool(preferenceKey(settingsKey), false));
}
