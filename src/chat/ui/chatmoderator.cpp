/*
 * Carries a moderator's actions on chat lines to the service and reports the outcome as text in a
 * signal. The setters hold the list, channel and permission given from outside, and announce a
 * change only when the value differs. Each action runs as a coroutine that takes the viewer and
 * sign-in service from the injected dependencies, sends its request and tests a guard before it
 * touches this object again. A deletion or pin is then also applied to the chat service of the
 * bound list.
 */
#include "chatmoderator.h"

#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "chat/chatservice.h"
#include "chat/moderationservice.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "livechatlist.h"
#include "session/authstate.h"

namespace {

// Both functions look up the session at each call and keep no pointer to it; with no session
// registered they answer no viewer and a null service.
ChatModerator::Dependencies moderatorSessionDependencies()
{
    return {
        .viewer = []() -> std::optional<ZvUser> {
            const AuthState *auth = Providers::get<AuthState>();
            return auth ? auth->user() : std::nullopt;
        },
        .auth = []() -> AuthService * {
            AuthState *auth = Providers::get<AuthState>();
            return auth ? &auth->authService() : nullptr;
        },
    };
}

} // namespace

ChatModerator::ChatModerator(QObject *parent)
    : ChatModerator(moderatorSessionDependencies(), parent)
{
}

ChatModerator::ChatModerator(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The viewer is asked for at each read and not stored, so a sign-in or sign-out has to raise
    // changed for bindings on viewerId and canShowSlashPalette to be read again.
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &ChatModerator::changed);
}

void ChatModerator::setList(LiveChatList *list)
{
    if (m_list == list)
        return;
    m_list = list;
    Q_EMIT changed();
}

void ChatModerator::setChannelId(qint64 id)
{
    if (m_channelId == id)
        return;
    m_channelId = id;
    Q_EMIT changed();
}

void ChatModerator::setCanModerate(bool can)
{
    if (m_canModerate == can)
        return;
    m_canModerate = can;
    Q_EMIT changed();
}

qint64 ChatModerator::viewerId() const
{
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    return viewer ? viewer->id() : 0;
}

bool ChatModerator::canShowSlashPalette() const
{
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    // The owner is recognised by a user id equal to the channel id; the test above 0 keeps an
    // unset channel from matching.
    return viewer && (m_canModerate || viewer->isAdmin() || (m_channelId > 0 && viewer->id() == m_channelId));
}

QString ChatModerator::minutesLabel(int minutes)
{
    // Only whole hours take the hour unit: outside Persian, 60 gives "1h" and 120 gives "2h",
    // while 90 stays "90m" and 0 stays "0m".
    const bool hours = minutes >= 60 && minutes % 60 == 0;
    const QString count = QString::number(hours ? minutes / 60 : minutes);
    // Read first, so a binding that shows the label follows the language.
    const QString unit = hours ? S::hour() : S::minutes();
    if (S::persianNow())
        return count + QLatin1Char(' ') + unit;
    return count + (hours ? QLatin1Char('h') : QLatin1Char('m'));
}

QString ChatModerator::actionLabel(const QString &action, int minutes)
{
    if (action == QLatin1String("delete_message"))
        return S::messageDeleted();
    if (action == QLatin1String("pin_message"))
        return S::messagePinned();
    if (action == QLatin1String("timeout"))
        return S::timedOut(minutes);
    if (action == QLatin1String("ban"))
        return S::bannedFromChat();
    if (action == QLatin1String("unban"))
        return S::unbannedFromChat();
    if (action == QLatin1String("site_ban"))
        return S::siteBanned();
    if (action == QLatin1String("site_unban"))
        return S::siteUnbanned();
    return S::actionDone();
}

void ChatModerator::modAction(const QString &action, const ChatMessage &message, int minutes)
{
    zvStart(runModAction(action, message, minutes), lcChat(), "a moderator's action");
}

// The action and message are taken by value, because the coroutine may go on after the references
// given to modAction have ended.
QCoro::Task<> ChatModerator::runModAction(QString action, ChatMessage message, int minutes)
{
    AuthService *auth = m_deps.auth ? m_deps.auth() : nullptr;
    if (!m_deps.viewer || !m_deps.viewer() || !auth)
        co_return;
    const LateGuard guard(this);
    const bool timeout = action == QLatin1String("timeout");
    const bool onMessage = action == QLatin1String("delete_message") || action == QLatin1String("pin_message");
    // The text and the channel are fixed before the first wait, so a channel set in the meantime
    // does not redirect the later request for the pin.
    const QString done = actionLabel(action, timeout ? minutes : 0);
    const qint64 channelId = m_channelId;
    try {
        ModerationService mod(zvApp().client(), *auth);
        // The minutes go along only with a time-out and the message id only with a deletion or
        // pin; for other actions both stay unset.
        co_await mod.action(action, channelId, message.userId(), timeout ? std::optional<int>(minutes) : std::nullopt,
                            onMessage ? std::optional<qint64>(message.id()) : std::nullopt);
        // This object may be gone after the wait, so no signal or member may be used before this
        // test.
        if (!guard)
            co_return;
        Q_EMIT snackBar(done);
        // Read after the wait, so it is the list bound now; the QPointer is null if that list was
        // destroyed, and the local update is then left out.
        ChatService *chat = m_list ? m_list->chatService() : nullptr;
        if (chat && action == QLatin1String("delete_message")) {
            chat->removeMessage(message.id());
        } else if (chat && action == QLatin1String("pin_message")) {
            // The pinned bar shows the new pin now; the chat's own push confirms it later.
            const std::optional<QJsonObject> pinned = co_await ModerationService(zvApp().client(), *auth).getPinned(channelId);
            // The second wait calls for fresh tests: the list may have gone or changed to another
            // chat, and the fetched pin belongs only to the chat it was asked for.
            if (guard && m_list && m_list->chatService() == chat && pinned)
                chat->takePinned(pinned);
        }
    } catch (...) {
        // The exception has to be turned into text inside the handler, while
        // std::current_exception still refers to it.
        if (guard)
            Q_EMIT snackBar(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
}

void ChatModerator::dismissPinned()
{
    if (!m_canModerate) {
        if (m_list)
            m_list->dismissPinned();
        return;
    }
    zvStart(runUnpin(), lcChat(), "unpinning a message");
}

QCoro::Task<> ChatModerator::runUnpin()
{
    AuthService *auth = m_deps.auth ? m_deps.auth() : nullptr;
    if (!m_deps.viewer || !m_deps.viewer() || !auth)
        co_return;
    const LateGuard guard(this);
    try {
        // Success emits nothing and leaves the list alone, so a failure is the only outcome told
        // from here.
        co_await ModerationService(zvApp().client(), *auth).unpinMessage(m_channelId);
    } catch (...) {
        if (guard)
            Q_EMIT snackBar(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
}
