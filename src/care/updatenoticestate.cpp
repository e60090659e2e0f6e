/*
 * Keeps two badge flags in memory and mirrors them in the preferences. load fills them from there;
 * later changes set the flags, emit `changed` and then write, so bindings are current even when a
 * write fails and check throws.
 */
#include "updatenoticestate.h"

#include "core/app/appcontext.h"
#include "core/net/apiexception.h"
#include "core/settings/preferencekeys.h"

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
    const Preferences &prefs = zvApp().preferences();
    m_you = prefs.get(PreferenceKeys::updateYouBadge);
    m_settings = prefs.get(PreferenceKeys::updateSettingsBadge);
    Q_EMIT changed();
}

void UpdateNoticeState::storeBadges()
{
    Preferences &prefs = zvApp().preferences();
    check(prefs.set(PreferenceKeys::updateYouBadge, m_you));
    check(prefs.set(PreferenceKeys::updateSettingsBadge, m_settings));
}

void UpdateNoticeState::markUpdateAvailable(int versionCode)
{
    Preferences &prefs = zvApp().preferences();
    // Read before the next line overwrites it, or the comparison below would find no newer code.
    const qint64 previous = prefs.get(PreferenceKeys::updateBadgeCode);
    check(prefs.set(PreferenceKeys::updateBadgeCode, versionCode));
    // With 12 stored, code 13 lights the Home dot anew. Code 13 again changes neither flag while a
    // badge stands, but lights the dot if both are off.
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
    // With the code forgotten, the next check has no earlier version to compare with.
    zvApp().preferences().remove(PreferenceKeys::updateBadgeCode);
}

void UpdateNoticeState::clearSettingsBadge()
{
    if (!m_settings)
        return;
    m_settings = false;
    Q_EMIT changed();
    check(zvApp().preferences().set(PreferenceKeys::updateSettingsBadge, false));
}
