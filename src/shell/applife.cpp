/*
 * Coordinates the app's background work around its state objects. Boot runs the loads together,
 * hooks up the notification callbacks, then starts polling, heartbeat and links; until the loads
 * are done, session and lifecycle events return early. Links, notification taps and banner actions
 * end at the navigator, the first two through a routed action. Parts held as weak pointers may be
 * missing, so they are tested before use, and boot and the update check look at a guard after
 * waiting, before they touch members again.
 */
#include "applife.h"

#include "care/appchangelog.h"
#include "care/apppresenceservice.h"
#include "care/appupdateservice.h"
#include "care/caredialogs.h"
#include "care/livenotificationservice.h"
#include "care/updatenoticestate.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/banner/zvinappbannercontroller.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "creator/selflivestate.h"
#include "core/values/streampreview.h"
#include "platform/deeplinks/deeplinksource.h"
#include "core/navigation/shelltabcontroller.h"

#include <memory>

namespace {
// Runs one load; a failure is noted, never raised, so no load can hold back the others.
QCoro::Task<> guardedLoad(AppLife::Load load, std::shared_ptr<QStringList> failures)
{
    try {
        co_await load.run();
    } catch (...) {
        const QByteArray what = "start-up load " + load.name.toUtf8() + " failed";
        ZvLog::swallowed(lcApp(), what.constData(), QtWarningMsg);
        failures->append(load.name);
    }
}
} // namespace

AppLife::AppLife(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

AppLife::~AppLife()
{
    m_heartbeatTimer.reset();
    disconnect(m_linkSub);
    // The service may outlive this object, so its callbacks are emptied here.
    if (m_parts.notifs) {
        m_parts.notifs->onLiveToast = {};
        m_parts.notifs->onNotificationTap = {};
        m_parts.notifs->stopPolling();
    }
    if (m_parts.selfLive)
        m_parts.selfLive->dispose();
}

QCoro::Task<> AppLife::boot()
{
    if (m_bootStarted)
        co_return;
    // Set before the first wait, so a second call made while the loads still run returns at once.
    m_bootStarted = true;
    const LateGuard guard(this);
    auto failures = std::make_shared<QStringList>();
    // Tasks start at once: all the loads run together, then the boot waits for each.
    std::vector<QCoro::Task<>> running;
    for (const Load &load : m_parts.loads)
        running.push_back(guardedLoad(load, failures));
    // Waiting in list order takes about as long as the slowest load, since all are already
    // running. Members are left alone until the guard is checked, as the object may be gone by
    // then.
    for (auto &task : running)
        co_await task;
    if (!guard)
        co_return;
    m_failedLoads = *failures;

    if (m_parts.notifs) {
        QPointer<AppLife> self(this);
        m_parts.notifs->onLiveToast = [self](const QString &title, const QString &message, const QString &username) {
            if (self)
                self->onLiveToast(title, message, username);
        };
        m_parts.notifs->onNotificationTap = [self](const QString &payload) {
            if (self)
                self->onNotificationTap(payload);
        };
    }
    // Must come before onAuthChanged(), which does nothing while the flag is off. Session changes
    // during the loads were skipped, so this one call brings the polls and the push login up to
    // the current session.
    m_booted = true;
    onAuthChanged();
    if (m_parts.notifs)
        m_parts.notifs->startUpdatePolling();
    startHeartbeat();
    // Links need both the boot and the shell, and whichever comes last starts them: here when the
    // shell was first, in shellShown() when the boot was.
    if (m_shellShown)
        zvStart(initLinks(), lcApp(), "starting the link routing");
    Q_EMIT bootFinished();
}

void AppLife::onAuthChanged()
{
    if (!m_booted)
        return;
    const Session session = m_parts.session ? m_parts.session() : Session{};
    if (!session.signedIn) {
        if (m_parts.notifs)
            m_parts.notifs->stopPolling();
        if (m_parts.selfLive)
            m_parts.selfLive->stopPolling();
        OneSignalPushService::logout();
    } else {
        if (m_parts.notifs)
            m_parts.notifs->startPolling();
        OneSignalPushService::login(session.userId);
        if (m_parts.selfLive) {
            const QString name = session.username.trimmed();
            // Without a name there is nothing to poll for; stopping ends a poll that may still run
            // for an earlier name.
            if (!name.isEmpty())
                m_parts.selfLive->startPolling(name);
            else
                m_parts.selfLive->stopPolling();
        }
    }
    // A sign-out is reported too, with user id 0, without waiting for the next tick.
    beat();
}

void AppLife::handleLifecycle(AppLifecycle::Event event)
{
    if (!m_booted)
        return;
    switch (event) {
    case AppLifecycle::Resumed:
        // Restarting beats at once and begins a fresh 45-second period, whatever was left of the
        // old one.
        startHeartbeat();
        if (m_parts.notifs) {
            if (m_parts.session && m_parts.session().signedIn)
                m_parts.notifs->startPolling();
            m_parts.notifs->startUpdatePolling();
        }
        break;
    case AppLifecycle::Paused:
    case AppLifecycle::Detached:
        // One more beat goes out; the timer and the polls are left running.
        beat();
        break;
    case AppLifecycle::None:
        break;
    }
}

void AppLife::beat()
{
    if (!m_parts.heartbeat)
        return;
    const Session session = m_parts.session ? m_parts.session() : Session{};
    m_parts.heartbeat(session.signedIn ? session.userId : 0);
}

void AppLife::startHeartbeat()
{
    m_heartbeatTimer.reset();
    beat();
    QPointer<AppLife> self(this);
    m_heartbeatTimer = std::make_unique<ZvRepeatingTimer>(m_parts.timers, heartbeatPeriod, [self] {
        if (self)
            self->beat();
    });
}

void AppLife::shellShown()
{
    if (m_shellShown)
        return;
    m_shellShown = true;
    if (m_booted)
        zvStart(initLinks(), lcApp(), "starting the link routing");
}

QCoro::Task<> AppLife::initLinks()
{
    if (m_linksStarted || !m_parts.links)
        co_return;
    m_linksStarted = true;
    // A failure here is only logged, so links that arrive later are still listened for.
    try {
        if (const std::optional<QString> first = m_parts.links->initialLink())
            handleIncomingUri(*first);
    } catch (...) {
        ZvLog::swallowed(lcLinks(), "the link the app was started with was not read");
    }
    // Dropping an earlier connection first keeps one link from being handled twice.
    disconnect(m_linkSub);
    m_linkSub = connect(m_parts.links, &DeepLinkSource::linkReceived, this, &AppLife::handleIncomingUri);
    // Links handed over while the boot ran come after the first one.
    for (const QString &link : m_parts.links->takePending())
        handleIncomingUri(link);
}

bool AppLife::mounted() const
{
    // When no mounted callback is given, a living navigator is enough.
    return m_parts.navigator && (!m_parts.mounted || m_parts.mounted());
}

void AppLife::handleIncomingUri(const QString &link)
{
    if (!mounted())
        return;
    run(DeepLinkRouter::route(link, m_parts.siteUrl));
}

void AppLife::run(const DeepLinkAction &action)
{
    // What a link or a notice opens goes on top: a sheet or dialog open meanwhile closes first.
    if (action.kind != DeepLinkAction::Ignore && m_parts.navigator)
        m_parts.navigator->closeSheets();
    switch (action.kind) {
    case DeepLinkAction::Live:
        openLiveUsername(action.username);
        break;
    case DeepLinkAction::Tab:
        // The tab shows at once: pages over the shell close first.
        if (m_parts.navigator)
            m_parts.navigator->popToShell();
        if (m_parts.tabs)
            m_parts.tabs->go(action.tab);
        break;
    case DeepLinkAction::Profile:
        if (mounted())
            m_parts.navigator->open(Routes::UserProfile, {{QStringLiteral("username"), action.username}});
        break;
    case DeepLinkAction::AppUpdate:
        if (mounted())
            m_parts.navigator->open(Routes::AppUpdate);
        break;
    case DeepLinkAction::Clip:
        // The id goes as a double, the number type of QML's JavaScript; whole numbers stay exact
        // up to 2^53.
        if (mounted())
            m_parts.navigator->open(Routes::ClipPage, {{QStringLiteral("clipId"), double(action.clipId)}});
        break;
    case DeepLinkAction::Ignore:
        break;
    }
}

void AppLife::openLiveUsername(const QString &username)
{
    if (!mounted())
        return;
    const QString name = username.trimmed();
    if (name.isEmpty())
        return;
    // Called before the page opens, so the stream's data can already be on its way.
    if (m_parts.prefetchStream)
        m_parts.prefetchStream(name);
    // Only the name is known at this point, so title and category get fixed text and the stream is
    // taken to be live.
    StreamPreview::Fields fields;
    fields.username = name;
    fields.title = QStringLiteral("Live");
    fields.category = QStringLiteral("Live");
    fields.isLive = true;
    fields.isZelvane = true;
    m_parts.navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(StreamPreview(fields))}});
}

void AppLife::onNotificationTap(const QString &payload)
{
    run(DeepLinkRouter::routeTap(payload));
}

void AppLife::onLiveToast(const QString &title, const QString &message, const QString &username)
{
    if (!m_parts.banner)
        return;
    // Without a username there is no stream to open, so the card goes up without an action.
    if (username.isEmpty()) {
        m_parts.banner->show(title, message);
        return;
    }
    // The label is read when the card shows it, so a language switch while the banner is up relabels it.
    std::function<QString()> label = m_parts.watchLiveLabel;
    if (!label)
        label = [] { return QStringLiteral("Watch live"); };
    // The card may be tapped after this object is gone, so the action holds a weak pointer and its
    // own copy of the name.
    QPointer<AppLife> self(this);
    m_parts.banner->show(ZvBannerData(title, message, std::move(label), [self, username] {
        if (self)
            self->openLiveUsername(username);
    }));
}

QCoro::Task<> AppLife::checkAppUpdate()
{
    if (m_updateChecked)
        co_return;
    // Stays set even when the check fails, so each object makes one attempt.
    m_updateChecked = true;
    const LateGuard guard(this);
    try {
        AppUpdateService service(m_parts.client ? *m_parts.client : zvApp().client());
        service.loadLocal();
        co_await service.fetchLatest();
        if (!guard || !mounted())
            co_return;
        const int build = service.localBuild();
        const QList<ChangelogEntry> entries = AppChangelog::pendingForLocalBuild(build);
        if (!entries.isEmpty() && mounted() && m_parts.dialogs) {
            co_await m_parts.dialogs->showChangelog(entries);
            if (!guard)
                co_return;
            // Marked only after the changelog's task has ended, so notes that could not be shown,
            // for want of dialogs or a mounted page, stay pending.
            AppChangelog::markSeen(build);
            if (m_parts.updateNotice)
                m_parts.updateNotice->clearAll();
        }
        if (!service.hasUpdate()) {
            if (m_parts.updateNotice)
                m_parts.updateNotice->clearAll();
            co_return;
        }
        // Decides only about the desktop notice; the update dialog below does not depend on it.
        const bool notify = service.shouldNotify();
        const AppReleaseInfo release = *service.release();
        if (m_parts.updateNotice)
            m_parts.updateNotice->markUpdateAvailable(release.versionCode());
        if (notify && m_parts.notifs) {
            // Marked as announced only when the desktop showed it: a desktop without a
            // notification area must not swallow the notice for good.
            const bool shown = co_await m_parts.notifs->showUpdateAvailable(release.versionCode(), release.broadcastId());
            if (!guard)
                co_return;
            if (shown)
                service.markNotified();
        }
        if (mounted() && m_parts.dialogs)
            co_await m_parts.dialogs->showUpdate(release);
    } catch (...) {
        // A failed fetch, notice or dialog ends here; a step already finished, such as markSeen(),
        // is not undone.
        ZvLog::swallowed(lcCare(), "update check ended");
    }
}
