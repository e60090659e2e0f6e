/*
 * Turns the settings page's controls into calls on app-wide state objects, looked up through
 * Providers at the moment of use. No choice is stored in the model, and a step whose state object
 * is not registered skips that part. Where a state object's setter is a coroutine it is started
 * with zvStart and a label for the log; the others are plain calls. Live alerts, signing out and
 * clearing the session are coroutines here, and each tests a LateGuard after its awaits so that a
 * model already gone emits nothing.
 */
#include "settingsscreenmodel.h"

#include "care/caredialogs.h"
#include "care/livenotificationservice.h"
#include "care/updatenoticestate.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "design/views/zvlinks.h"
#include "session/authstate.h"

#include <cmath>

// The request and the browser hand-over are functions, so the constructor that takes Dependencies
// can run the model with others in their place.
SettingsScreenModel::Dependencies SettingsScreenModel::defaultDependencies()
{
    Dependencies deps;
    deps.enableFollowAlerts = []() -> QCoro::Task<> {
        co_await zvApp().client().mobilePost(QStringLiteral("enable_follow_live_alerts"), QJsonObject());
    };
    deps.openExternal = [](const QString &address) { return ZvLinks::openExternal(address); };
    return deps;
}

SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : SettingsScreenModel(defaultDependencies(), parent)
{
}

SettingsScreenModel::SettingsScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

bool SettingsScreenModel::darkModeOn()
{
    const ThemeState *theme = Providers::get<ThemeState>();
    // With no ThemeState registered the switch reads on, and so does a mode other than Light that
    // setDarkMode itself never sets.
    return !theme || theme->mode() != ThemeState::Mode::Light;
}

QString SettingsScreenModel::percent(double intensity)
{
    // Rounding matters because products fall just short: 0.29 * 100 is 28.999999999999996 in a
    // double, which a cast would show as 28% and lround shows as 29%. Nothing is clamped, so 1.2
    // gives 120%.
    return QString::number(std::lround(intensity * 100)) + QLatin1Char('%');
}

void SettingsScreenModel::setDarkMode(bool on)
{
    if (ThemeState *theme = Providers::get<ThemeState>())
        zvStart(theme->setMode(on ? ThemeState::Mode::Dark : ThemeState::Mode::Light),
                lcCare(), "keeping the theme");
}

void SettingsScreenModel::setPersian(bool on)
{
    if (LocaleState *locale = Providers::get<LocaleState>())
        zvStart(locale->setPersian(on), lcCare(), "keeping the language");
}

void SettingsScreenModel::setDataSaver(bool on)
{
    if (DataSaverState *saver = Providers::get<DataSaverState>())
        zvStart(saver->setEnabled(on), lcCare(), "keeping the data saver switch");
}

void SettingsScreenModel::setAutoOnCellular(bool on)
{
    if (DataSaverState *saver = Providers::get<DataSaverState>())
        zvStart(saver->setAutoOnCellular(on), lcCare(), "keeping the data saver's cellular switch");
}

void SettingsScreenModel::setGlassIntensity(double value)
{
    if (GlassStyleState *glass = Providers::get<GlassStyleState>())
        zvStart(glass->setIntensity(value), lcCare(), "keeping the glass intensity");
}

void SettingsScreenModel::setQuietHours(bool on)
{
    if (LiveNotificationService *live = Providers::get<LiveNotificationService>())
        live->setQuietHoursEnabled(on);
}

void SettingsScreenModel::setQuietRange(int startHour, int startMinute, int endHour, int endMinute)
{
    if (LiveNotificationService *live = Providers::get<LiveNotificationService>())
        live->setQuietRange(startHour, startMinute, endHour, endMinute);
}

QCoro::Task<> SettingsScreenModel::liveAlerts(bool on)
{
    const LateGuard guard(this);
    // Set before the request is awaited, so the local choice holds whatever becomes of the
    // request.
    if (LiveNotificationService *live = Providers::get<LiveNotificationService>())
        live->setEnabled(on);
    // Only switching on sends a request; switching off stays local.
    if (on) {
        try {
            // Awaited inside the try: a failure leaving the coroutine here would skip the snack
            // below.
            co_await m_deps.enableFollowAlerts();
        } catch (...) {
            // The switch follows the local setting alone; the service's answer is not read.
            ZvLog::swallowed(lcCare(), "live alerts of followed channels were not turned on");
        }
    }
    // The text follows the choice and not the request's outcome.
    if (guard)
        Q_EMIT snack(on ? S::liveNotifsOn() : S::liveNotifsOff());
}

QCoro::Task<> SettingsScreenModel::signOutAndWait()
{
    // Made before the first await, since the model may be destroyed while logout runs; from then
    // on the guard has to be asked before `this` is used.
    const LateGuard guard(this);
    if (AuthState *auth = Providers::get<AuthState>())
        co_await auth->logout();
    if (guard)
        Q_EMIT snack(S::signedOut());
}

QCoro::Task<> SettingsScreenModel::clearSessionAndWait()
{
    const LateGuard guard(this);
    try {
        co_await zvApp().client().init();
    } catch (...) {
        // Signing out clears what is stored even when the client could not start.
        ZvLog::swallowed(lcCare(), "the client did not start before signing out");
    }
    // Looked up only after init has ended, so no pointer is held across that await. logout stands
    // outside the try: if it throws, the failure goes to the caller and no snack says the session
    // was cleared.
    if (AuthState *auth = Providers::get<AuthState>())
        co_await auth->logout();
    if (guard)
        Q_EMIT snack(S::sessionCleared());
}

void SettingsScreenModel::openSite()
{
    m_deps.openExternal(AppConfig::siteUrl());
}

void SettingsScreenModel::openUpdates()
{
    // clearSettingsBadge returns at once when no badge stands, so an ordinary visit writes nothing
    // to the preferences.
    if (UpdateNoticeState *notice = Providers::get<UpdateNoticeState>())
        notice->clearSettingsBadge();
    if (Navigator *navigator = Providers::get<Navigator>())
        navigator->open(Routes::AppUpdate);
}

void SettingsScreenModel::openWhatsNew()
{
    if (CareDialogs *dialogs = Providers::get<CareDialogs>())
        dialogs->openChangelog();
}
