/*
 * Drives the card about a chat line's author: it loads the details, answers the view from them or
 * from the line itself, and sends moderation and follow requests. open stores the line and starts
 * load; runAction and runFollow raise the busy flag, send their request and, where the author's
 * state may have changed, run load again. Two counters decide which answers still count: one moves
 * with open and close, the other with each load. The model's coroutines test their guards after a
 * wait before they write members.
 */
#include "chatusersheetmodel.h"

#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "account/followstate.h"
#include "account/userservice.h"
#include "chatmoderator.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "session/authstate.h"

namespace {

ChatUserSheetModel::Dependencies sheetSessionDependencies()
{
    ChatUserSheetModel::Dependencies d;
    d.viewer = []() -> std::optional<ZvUser> {
        const AuthState *auth = Providers::get<AuthState>();
        return auth ? auth->user() : std::nullopt;
    };
    d.auth = []() -> AuthService * {
        AuthState *auth = Providers::get<AuthState>();
        return auth ? &auth->authService() : nullptr;
    };
    return d;
}

// Through the app's follow state when there is one, so the header and the profile page agree.
QCoro::Task<bool> followThroughState(AuthService *auth, qint64 userId, bool follow)
{
    if (FollowState *state = Providers::get<FollowState>()) {
        // toggle flips the state it holds, so that state is first set to the opposite of the wish:
        // to follow, false is remembered and then toggled.
        state->remember(userId, !follow);
        const FollowState::Result result = co_await state->toggle(userId);
        // A refusal also counts as an answer, so runFollow loads the details again and the card
        // shows what the service holds; other outcomes cause no reload.
        co_return result.outcome == FollowState::Outcome::Done || result.outcome == FollowState::Outcome::Refused;
    }
    if (!auth)
        co_return false;
    try {
        UserService users(zvApp().client(), *auth);
        if (follow)
            co_await users.follow(userId);
        else
            co_await users.unfollow(userId);
    } catch (...) {
        // The failure is logged and returned as false. An exception must not leave here, because
        // runFollow has no handler and would end with the busy flag still raised.
        ZvLog::swallowed(lcChat(), "following from the chat did not go through");
        co_return false;
    }
    co_return true;
}

QVariantMap badge(const QString &label, const char *color)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("color"), QString::fromLatin1(color)}};
}

} // namespace

ChatUserSheetModel::ChatUserSheetModel(QObject *parent)
    : ChatUserSheetModel(sheetSessionDependencies(), parent)
{
}

ChatUserSheetModel::ChatUserSheetModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The default follow is built on the given auth function, so a caller can replace the session
    // without supplying both. The coroutine takes its arguments by value and does not depend on
    // the lambda once started.
    if (!m_deps.follow) {
        m_deps.follow = [auth = m_deps.auth](qint64 userId, bool follow) {
            return followThroughState(auth ? auth() : nullptr, userId, follow);
        };
    }
    if (AuthState *auth = Providers::get<AuthState>()) {
        // Signed in from the card's own button: the author's details load now.
        connect(auth, &AuthState::changed, this, [this] {
            // Only a card stopped at the sign-in prompt reacts, and only once a viewer exists;
            // other session changes do not reload it.
            if (showSignIn() && viewer())
                zvStart(load(), lcChat(), "loading the chat user after signing in");
        });
    }
}

void ChatUserSheetModel::open(qint64 channelId, const ChatMessage &message)
{
    // Moving the counter on makes requests for the earlier line fail their guards, so they can't
    // write into the card that opens now.
    ++m_generation;
    m_channelId = channelId;
    m_message = message;
    m_payload.reset();
    m_error.clear();
    m_loading = true;
    // Has to be cleared here: an action or follow of the earlier card returns at its guard without
    // lowering the flag.
    m_busy = false;
    Q_EMIT changed();
    zvStart(load(), lcChat(), "loading the chat user");
}

void ChatUserSheetModel::close()
{
    // The data and flags stay as they are; the next open sets them afresh.
    ++m_generation;
}

QCoro::Task<> ChatUserSheetModel::load()
{
    // Reloads after an action, a follow and a sign-in may overlap: an older answer that lands after
    // a newer one is dropped.
    ++m_loadGeneration;
    // The counter has moved before the early exits below, so even a load that sends no request
    // makes an earlier answer stale.
    const qint64 userId = m_message.userId();
    AuthService *auth = m_deps.auth ? m_deps.auth() : nullptr;
    // Two cases end without a request. A missing viewer sets the error that showSignIn looks for;
    // an author id below 1 sets none, and the card goes on with what it has.
    if (!viewer() || userId < 1) {
        m_loading = false;
        if (!viewer())
            m_error = QStringLiteral("login");
        Q_EMIT changed();
        co_return;
    }
    if (m_channelId <= 0 || !auth) {
        m_loading = false;
        m_error = QStringLiteral("channel_id_missing");
        Q_EMIT changed();
        co_return;
    }
    const LateGuard guard(this, m_generation);
    // The first guard fails once the card is closed or opened for another line, this one once a
    // newer load starts. If load A is followed by B, A's answer is dropped and it is B that lowers
    // the loading flag.
    const LateGuard latest(this, m_loadGeneration);
    try {
        ModUserPayload payload = co_await ModerationService(zvApp().client(), *auth).userInfo(m_channelId, userId);
        if (!guard || !latest)
            co_return;
        m_payload = std::move(payload);
        m_error.clear();
    } catch (...) {
        if (!guard || !latest)
            co_return;
        // The payload is not reset, so after a failed reload the details loaded before remain on
        // the card.
        m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    // Only open raises this flag, so a reload after an action or a follow does not put the card
    // back into its loading state.
    m_loading = false;
    Q_EMIT changed();
}

QString ChatUserSheetModel::name() const
{
    return m_payload ? m_payload->user.displayName : m_message.name();
}

QString ChatUserSheetModel::username() const
{
    return m_payload ? m_payload->user.username : m_message.username();
}

QString ChatUserSheetModel::avatarUrl() const
{
    if (m_payload) {
        // Details without a picture fall back to the line's own, and an empty string means that
        // neither has one.
        if (const std::optional<QString> url = m_payload->user.avatarUrl())
            return *url;
    }
    return m_message.avatarUrl().value_or(QString());
}

QVariantList ChatUserSheetModel::badges() const
{
    const ModUserInfo *info = m_payload ? &m_payload->user : nullptr;
    QVariantList out;
    // The first three badges need only the line or the details to say so, and can therefore show
    // before the payload comes; VIP and Banned depend on the payload.
    if (m_message.isStreamer() || (info && info->isStreamer))
        out << badge(QStringLiteral("Streamer"), "#FFB020");
    if (m_message.isMod() || (info && info->isMod))
        out << badge(QStringLiteral("Mod"), "#34D399");
    if (m_message.showAdminBadge() || (info && info->isAdmin))
        out << badge(S::specialBadge(), "#FF6B6B");
    if (info && info->isVip)
        out << badge(QStringLiteral("VIP"), "#5280FF");
    if (info && info->isChatBanned)
        out << badge(QStringLiteral("Banned"), "#E91916");
    return out;
}

QString ChatUserSheetModel::followersText() const
{
    return m_payload ? S::followers(m_payload->user.followerCount) : QString();
}

bool ChatUserSheetModel::canAct() const
{
    // An administrator can act even when no payload has come; for others the answer stays no until
    // the payload grants it.
    if (m_payload && m_payload->canModerate())
        return true;
    const std::optional<ZvUser> me = viewer();
    return me && me->isAdmin();
}

bool ChatUserSheetModel::showModControls() const
{
    if (!canAct())
        return false;
    // The channel's owner, the viewer themself and an administrator who shows it are beyond reach.
    if (m_payload && m_payload->isSelf)
        return false;
    // The owner is told by a user id equal to the channel id, which works without a payload too.
    if (m_message.userId() == m_channelId)
        return false;
    if (m_payload && m_payload->user.isAdmin && m_payload->user.showAdminBadge)
        return false;
    return true;
}

bool ChatUserSheetModel::showSiteBan() const
{
    if (m_payload && m_payload->isSiteAdmin())
        return true;
    const std::optional<ZvUser> me = viewer();
    return me && me->isAdmin();
}

void ChatUserSheetModel::act(const QString &action, int minutes)
{
    zvStart(runAction(action, minutes), lcChat(), "acting on a chat user");
}

QCoro::Task<> ChatUserSheetModel::runAction(QString action, int minutes)
{
    AuthService *auth = m_deps.auth ? m_deps.auth() : nullptr;
    // The busy test drops a second press while a request is on its way, so a double tap sends only
    // one.
    if (!viewer() || !auth || m_busy)
        co_return;
    // The swap comes before anything else reads the action, so the request and the snack bar's
    // text both use the unban.
    if (action == QLatin1String("site_ban") && siteBanned())
        action = QStringLiteral("site_unban");
    const bool timeout = action == QLatin1String("timeout");
    const bool onMessage = action == QLatin1String("delete_message") || action == QLatin1String("pin_message");
    const LateGuard guard(this, m_generation);
    m_busy = true;
    Q_EMIT changed();
    try {
        co_await ModerationService(zvApp().client(), *auth)
            .action(action, m_channelId, m_message.userId(), timeout ? std::optional<int>(minutes) : std::nullopt,
                    onMessage ? std::optional<qint64>(m_message.id()) : std::nullopt);
        if (!guard)
            co_return;
        Q_EMIT snackBar(ChatModerator::actionLabel(action, timeout ? minutes : 0));
        // A deletion or pin concerns the line and not its author, so it needs no reload. After
        // other actions the card stays busy until the new details are in.
        if (!onMessage) {
            co_await load();
            if (!guard)
                co_return;
        }
    } catch (...) {
        if (!guard)
            co_return;
        Q_EMIT snackBar(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
    // Reached after success and after a reported failure alike, so the card is free for the next
    // action in both cases.
    m_busy = false;
    Q_EMIT changed();
}

void ChatUserSheetModel::toggleFollow()
{
    zvStart(runFollow(), lcChat(), "following from the chat");
}

QCoro::Task<> ChatUserSheetModel::runFollow()
{
    if (!viewer()) {
        Q_EMIT loginRequired();
        co_return;
    }
    // Without a payload the present follow state is unknown, and there is nothing to invert.
    if (!m_payload || m_busy)
        co_return;
    const qint64 userId = m_payload->user.id;
    const bool follow = !m_payload->user.isFollowing;
    const LateGuard guard(this, m_generation);
    m_busy = true;
    Q_EMIT changed();
    const bool answered = co_await m_deps.follow(userId, follow);
    if (!guard)
        co_return;
    // The follow flag is not changed locally: following turns over only when the reload brings the
    // new value, so after a failure the card keeps the old one.
    if (answered) {
        co_await load();
        if (!guard)
            co_return;
    }
    m_busy = false;
    Q_EMIT changed();
}

QVariantMap ChatUserSheetModel::profileArguments() const
{
    ZvUser::Details details;
    const QString avatar = avatarUrl();
    // The picture is set only when there is one, so the seed user has an unset avatar and not an
    // empty string.
    if (!avatar.isEmpty())
        details.avatarUrl = avatar;
    // The id comes from the line, while the names come through the getters, which prefer the
    // loaded details.
    const ZvUser seed(m_message.userId(), username(), name(), details);
    return {{QStringLiteral("username"), username()}, {QStringLiteral("seedUser"), QVariant::fromValue(seed)}};
}
