/*
 * Loads one channel's page and answers what it shows from three sources: the seed, the loaded
 * profile and the FollowState. prepare() turns the seed into a provisional profile, then read()
 * replaces it with the fetched one and hands its follow flag and follower count to the
 * FollowState. The getters for those two ask that state, passing the profile's values along.
 * toggleFollow() goes through the same state; pressed while signed out, it leaves a flag that
 * makes sessionChanged() load the page again. Links pass openableLink() before they are shown or
 * opened.
 */
#include "userprofilescreenmodel.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "core/registry/fallbacks.h"
#include "account/userservice.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/net/webaddress.h"
#include "core/registry/providers.h"
#include "account/accountsession.h"
#include "core/text/s.h"
#include "design/views/zvlinks.h"
#include "session/authstate.h"

namespace {

UserProfileScreenModel::Dependencies &qmlDependencies()
{
    static UserProfileScreenModel::Dependencies dependencies;
    return dependencies;
}

// The member list names what may fall back to a default, so a member added to Dependencies has to
// be added here too.
UserProfileScreenModel::Dependencies completed(UserProfileScreenModel::Dependencies given)
{
    using D = UserProfileScreenModel::Dependencies;
    return withFallbacks(std::move(given), UserProfileScreenModel::defaultDependencies(), &D::viewer, &D::auth, &D::follows, &D::openExternal);
}

} // namespace

UserProfileScreenModel::Dependencies UserProfileScreenModel::defaultDependencies()
{
    Dependencies deps;
    deps.viewer = AccountSession::viewer;
    deps.auth = AccountSession::auth;
    deps.follows = [] { return Providers::get<FollowState>(); };
    deps.openExternal = [](const QString &address) { return ZvLinks::openExternal(address); };
    return deps;
}

// Reaches only the models QML creates afterwards: each constructor takes its own copy.
void UserProfileScreenModel::setDependenciesForQml(Dependencies dependencies)
{
    qmlDependencies() = std::move(dependencies);
}

UserProfileScreenModel::UserProfileScreenModel(QObject *parent)
    : UserProfileScreenModel(qmlDependencies(), parent)
{
}

UserProfileScreenModel::UserProfileScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the profile", "refreshing the profile"}, parent)
    , m_deps(completed(std::move(dependencies)))
{
    // Decided once: a page that starts without a shared FollowState keeps its own for life, even
    // if one is registered later, so the connection below stays on the state follows() answers.
    if (!m_deps.follows())
        m_ownFollows = std::make_unique<FollowState>(FollowState::Request());
    connect(follows(), &FollowState::changed, this, &UserProfileScreenModel::changed);
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &UserProfileScreenModel::sessionChanged);
}

FollowState *UserProfileScreenModel::follows() const
{
    return m_ownFollows ? m_ownFollows.get() : m_deps.follows();
}

// Only stores the name; the channel is fetched by the next load.
void UserProfileScreenModel::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    Q_EMIT changed();
}

void UserProfileScreenModel::setSeedUser(const QVariant &seed)
{
    setSeedUser(seed.canConvert<ZvUser>() && !seed.isNull() ? std::optional<ZvUser>(seed.value<ZvUser>()) : std::nullopt);
}

void UserProfileScreenModel::setSeedUser(std::optional<ZvUser> seed)
{
    // An empty user (what QML holds for "none") is no seed.
    if (seed && seed->username().isEmpty() && seed->id() == 0)
        seed.reset();
    // A profile already there stays as it is; the new seed enters it at the next prepare().
    m_seed = std::move(seed);
    Q_EMIT changed();
}

QVariant UserProfileScreenModel::seedUserVariant() const
{
    return m_seed ? QVariant::fromValue(*m_seed) : QVariant();
}

std::optional<ZvUser> UserProfileScreenModel::shownUser() const
{
    if (m_profile)
        return m_profile->user();
    return m_seed;
}

bool UserProfileScreenModel::isFollowing() const
{
    if (!m_profile)
        return false;
    // The profile's own flag goes along for the time before the FollowState knows this channel.
    return follows()->isFollowing(m_profile->user().id(), m_profile->isFollowing());
}

bool UserProfileScreenModel::followBusy() const
{
    return m_profile && follows()->busy(m_profile->user().id());
}

qint64 UserProfileScreenModel::followerCount() const
{
    if (!m_profile)
        return 0;
    return follows()->followerCount(m_profile->user().id(), m_profile->followerCount());
}

// A non-empty link in the profile decides alone: when openableLink() turns it down the result is
// empty, and the user's link is not tried.
QString UserProfileScreenModel::donateLink() const
{
    if (m_profile && m_profile->donateLink() && !m_profile->donateLink()->isEmpty())
        return openableLink(*m_profile->donateLink());
    const std::optional<ZvUser> user = shownUser();
    return user ? openableLink(user->donateLink().value_or(QString())) : QString();
}

QVariantList UserProfileScreenModel::socialLinks() const
{
    QVariantList list;
    const std::optional<ZvUser> user = shownUser();
    if (!user)
        return list;
    for (const auto &[network, text] : user->socials()) {
        const QString link = openableLink(text);
        if (!link.isEmpty())
            list.append(QVariantMap{{QStringLiteral("network"), network}, {QStringLiteral("url"), link}});
    }
    return list;
}

bool UserProfileScreenModel::prepare()
{
    // Every load starts from the seed again.
    if (m_seed)
        m_profile = ChannelProfile::ofUser(*m_seed);
    if (m_deps.auth())
        return true;
    // No service to ask, so the flag that read() or readFailed() would settle is cleared here.
    // read() dereferences auth() unchecked and counts on the true above.
    m_notFound = false;
    return false;
}

QCoro::Task<> UserProfileScreenModel::read(const LateGuard &guard)
{
    UserService service(zvApp().client(), *m_deps.auth());
    std::optional<ChannelProfile> loaded = co_await service.fetchChannel(m_username);
    // The page may have gone during the wait, so the guard is tested before any member is touched.
    if (!guard)
        co_return;
    // An answer without the user: there is no such channel, whatever the opener held of it.
    m_notFound = !loaded;
    if (m_notFound) {
        m_profile.reset();
        // Were the seed kept, the next prepare() would build the missing channel's profile from it
        // again.
        m_seed.reset();
        co_return;
    }
    m_profile = std::move(loaded);
    follows()->remember(m_profile->user().id(), m_profile->isFollowing(), m_profile->followerCount());
}

void UserProfileScreenModel::readFailed()
{
    // A failed load keeps what is shown; without anything shown, the retry view offers another.
    ZvLog::swallowed(lcAccount(), "a channel's profile did not load");
    // A failure says nothing about whether the channel exists.
    m_notFound = false;
}

QCoro::Task<> UserProfileScreenModel::toggleFollow()
{
    if (!m_deps.viewer()) {
        // The follow itself waits for the viewer to press again, with their own state loaded.
        m_awaitingSignIn = true;
        Q_EMIT loginRequired();
        co_return;
    }
    // A seed with a username but id 0 is accepted and makes a profile, yet gives no id to follow.
    if (!m_profile || m_profile->user().id() <= 0)
        co_return;
    // Copied before the wait below, during which a reload may replace m_profile.
    const qint64 id = m_profile->user().id();
    FollowState *state = follows();
    if (state->busy(id))
        co_return;
    const LateGuard guard(this);
    // Gives the toggle a state to start from. A channel already known is left alone, as its state
    // may be newer than this profile, for example after a follow made on another screen.
    if (!state->known(id))
        state->remember(id, m_profile->isFollowing(), m_profile->followerCount());
    const FollowState::Result result = co_await state->toggle(id);
    if (!guard)
        co_return;
    // Other outcomes pass without a message here; the buttons follow from the state's own
    // changed().
    if (result.outcome == FollowState::Outcome::Refused || result.outcome == FollowState::Outcome::Failed)
        Q_EMIT snackBar(result.message.isEmpty() ? S::followFailed() : result.message);
}

void UserProfileScreenModel::sessionChanged()
{
    // Session changes come for many reasons; only one that brings a viewer after a signed-out
    // press counts. If that sign-in is abandoned the flag stays, so a later one made elsewhere
    // also loads the page.
    if (!m_awaitingSignIn || !m_deps.viewer())
        return;
    m_awaitingSignIn = false;
    zvStart(load(), lcAccount(), "loading the profile after signing in");
}

void UserProfileScreenModel::openLive()
{
    const std::optional<ZvUser> user = shownUser();
    if (!user)
        return;
    StreamPreview::Fields f;
    f.username = user->username();
    f.title = user->isLive() ? QStringLiteral("Live") : QStringLiteral("Channel");
    f.category = QStringLiteral("Live");
    // The count and the stream id below are not taken from the user; both go out as 0.
    f.viewerCount = 0;
    f.displayName = user->displayName();
    f.avatarUrl = user->avatarUrl();
    f.isLive = user->isLive();
    f.isZelvane = true;
    f.streamId = 0;
    f.userId = user->id();
    f.isVerified = user->isVerified();
    f.isPartner = user->isPartner();
    f.isStreamer = user->isStreamer();
    Q_EMIT openLiveRequested(QVariant::fromValue(StreamPreview(std::move(f))));
}

QString UserProfileScreenModel::openableLink(const QString &text)
{
    // Only a well-formed web address with a host leaves the app.
    const std::optional<QUrl> link = WebAddress::typedLink(text);
    // Fully encoded, so a space in the path leaves as %20.
    return link ? link->toString(QUrl::FullyEncoded) : QString();
}

bool UserProfileScreenModel::openUrl(const QString &text)
{
    const QString link = openableLink(text);
    // The browser is not called for an empty link; the answer is then false.
    return !link.isEmpty() && m_deps.openExternal(link);
}
