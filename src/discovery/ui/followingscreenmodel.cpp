/*
 * Shows the channels the viewer follows, split into a live and an offline list. Session and tab
 * changes both run checkTriggers(), which compares them with what it saw last and either queues a
 * reload or shows the signed-out state. reload() fetches the channels and apply() splits them.
 * Each reload and each sign-out raises m_generation, so an answer to an older request is dropped.
 * Changes in the follow table arrive through followChanged(), which removes a channel on the spot
 * but reloads to get a new one.
 */
#include "followingscreenmodel.h"

#include "core/app/appcontext.h"
#include "core/registry/fallbacks.h"
#include "account/userservice.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "account/accountsession.h"
#include "discovery/streamsservice.h"
#include "session/authstate.h"
#include "core/navigation/shelltabcontroller.h"

#include <QTimer>

namespace {

FollowingScreenModel::Dependencies completed(FollowingScreenModel::Dependencies given)
{
    using D = FollowingScreenModel::Dependencies;
    return withFallbacks(std::move(given), FollowingScreenModel::defaultDependencies(), &D::viewer, &D::auth, &D::follows, &D::tabs, &D::session);
}

} // namespace

FollowingScreenModel::Dependencies FollowingScreenModel::defaultDependencies()
{
    Dependencies deps;
    deps.viewer = AccountSession::viewer;
    deps.auth = AccountSession::auth;
    deps.follows = [] { return Providers::get<FollowState>(); };
    deps.tabs = [] { return Providers::get<ShellTabController>(); };
    deps.session = []() -> QObject * { return Providers::get<AuthState>(); };
    return deps;
}

FollowingScreenModel::FollowingScreenModel(QObject *parent)
    : FollowingScreenModel(Dependencies(), parent)
{
}

FollowingScreenModel::FollowingScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(completed(std::move(dependencies)))
{
    // The session comes as a plain QObject, so the connection is made by name: it needs a
    // changed() signal there, and checkTriggers() must remain a slot.
    if (QObject *session = m_deps.session())
        connect(session, SIGNAL(changed()), this, SLOT(checkTriggers()));
    if (ShellTabController *tabs = m_deps.tabs())
        connect(tabs, &ShellTabController::changed, this, &FollowingScreenModel::checkTriggers);
    if (FollowState *follows = m_deps.follows())
        connect(follows, &FollowState::followChanged, this, &FollowingScreenModel::followChanged);
}

void FollowingScreenModel::componentComplete()
{
    // The first load runs after the page's first frame.
    QPointer<FollowingScreenModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Until this is set, checkTriggers() queues no reload, so triggers that arrive earlier do
        // not add to the first load.
        self->m_started = true;
        zvStart(self->reload(), lcDiscovery(), "loading the followed channels");
        self->checkTriggers();
    });
}

void FollowingScreenModel::later()
{
    QPointer<FollowingScreenModel> self(this);
    // The reload runs from the event loop, not inside the signal that asked for it. Two triggers
    // in one turn queue two reloads, and the answer to the first is then dropped.
    QTimer::singleShot(0, this, [self] {
        if (self)
            zvStart(self->reload(), lcDiscovery(), "reloading the followed channels");
    });
}

void FollowingScreenModel::checkTriggers()
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    const qint64 id = viewer ? viewer->id() : 0;
    bool load = false;
    // Signed out counts as id 0. Going from unseen to 7 loads nothing here, from 7 to 9 reloads,
    // and from 0 to 7 reloads after a sign-in.
    if (m_seenUserId != id) {
        // The first sight of a user rides on the start's own load.
        load = m_seenUserId.has_value();
        m_seenUserId = id;
    }
    if (ShellTabController *tabs = m_deps.tabs()) {
        const int tab = tabs->index();
        // Arriving on this tab from another reloads; staying on it does not, and neither does the
        // first tab seen, when m_seenTab is still -1.
        if (tab == tabIndex && m_seenTab != tabIndex && m_seenTab != -1)
            load = true;
        m_seenTab = tab;
    }
    // Signing out shows the sign-in prompt at once.
    if (!viewer) {
        if (m_state != State::SignedOut) {
            // Makes an answer still under way stale, so it cannot fill the lists again after
            // signing out.
            ++m_generation;
            apply({});
            m_state = State::SignedOut;
            Q_EMIT stateChanged();
        }
        return;
    }
    if (load && m_started)
        later();
}

QCoro::Task<> FollowingScreenModel::reload()
{
    ++m_generation;
    // Tied to this generation: the guard fails once a newer reload or a sign-out has raised the
    // number.
    const LateGuard guard(this, m_generation);
    const std::optional<ZvUser> viewer = m_deps.viewer();
    AuthService *auth = m_deps.auth();
    // A missing auth service is treated like a missing viewer, since the request needs both.
    if (!viewer || !auth) {
        apply({});
        m_state = State::SignedOut;
        Q_EMIT stateChanged();
        co_return;
    }
    m_state = State::Loading;
    Q_EMIT stateChanged();
    try {
        UserService service(zvApp().client(), *auth);
        const QList<StreamPreview> channels = co_await service.fetchFollowing(viewer->id());
        if (!guard)
            co_return;
        m_error = {};
        apply(channels);
        if (FollowState *follows = m_deps.follows()) {
            // Everything in this answer is followed, so the follow table is told the same.
            for (const StreamPreview &channel : channels)
                follows->remember(channel.userId(), true);
        }
        m_state = channels.isEmpty() ? State::Empty : State::Loaded;
    } catch (...) {
        if (!guard)
            co_return;
        // apply() has not run, so the lists keep the channels of the last good load while the
        // state says Failed.
        m_error = ZvError::fromCurrentException();
        m_state = State::Failed;
    }
    Q_EMIT stateChanged();
}

void FollowingScreenModel::apply(const QList<StreamPreview> &channels)
{
    QList<StreamPreview> live;
    QList<StreamPreview> offline;
    // The service's order is kept within each of the two lists.
    for (const StreamPreview &channel : channels)
        (channel.isLive() ? live : offline) << channel;
    m_live.reset(std::move(live));
    m_offline.reset(std::move(offline));
}

void FollowingScreenModel::followChanged(qint64 userId, bool following)
{
    if (m_state == State::SignedOut)
        return;
    if (following) {
        // A new channel: the service has its card.
        later();
        return;
    }
    QList<StreamPreview> kept;
    bool removed = false;
    // The remaining channels are gathered from both lists before apply() resets them and splits
    // them again.
    for (const QList<StreamPreview> *list : {&m_live.items(), &m_offline.items()}) {
        for (const StreamPreview &channel : *list) {
            if (channel.userId() == userId)
                removed = true;
            else
                kept << channel;
        }
    }
    if (!removed)
        return;
    apply(kept);
    // Loading and Failed keep their state, as an empty list does not settle either of them.
    if (m_state == State::Loaded && kept.isEmpty())
        m_state = State::Empty;
    Q_EMIT stateChanged();
}

void FollowingScreenModel::prefetch(const QString &username)
{
    StreamsService().prefetchStream(username);
}

void FollowingScreenModel::openLive(int row)
{
    if (row < 0 || row >= m_live.count())
        return;
    const StreamPreview &preview = m_live.items().at(row);
    prefetch(preview.username());
    Q_EMIT openLiveRequested(QVariant::fromValue(preview));
}

void FollowingScreenModel::openProfile(int row)
{
    // The row counts within the offline list, while openLive() counts within the live one.
    if (row < 0 || row >= m_offline.count())
        return;
    Q_EMIT profileRequested(m_offline.items().at(row).username());
}
