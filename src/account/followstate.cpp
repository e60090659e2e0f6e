/*
 * Keeps one table of follow flags and follower counts by user id. Loads fill it through
 * remember(), and toggle() changes it after a confirmed request. An entry's busy flag, set for the
 * length of a request, holds off both a second toggle and a remember() for that id. Changes are
 * announced through bump(), which moves the revision before it emits changed().
 */
#include "followstate.h"

#include "core/app/appcontext.h"
#include "userservice.h"
#include "core/async/lateguard.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "session/authstate.h"

namespace {

QCoro::Task<bool> sessionRequest(qint64 userId, bool follow)
{
    AuthState *auth = Providers::get<AuthState>();
    if (!auth)
        throw ApiException(QStringLiteral("Not signed in"));
    UserService service(zvApp().client(), auth->authService());
    return follow ? service.follow(userId) : service.unfollow(userId);
}

// What the viewer reads of a failure: its shown text, trimmed.
QString failureText(std::exception_ptr failure)
{
    return ZvError::fromException(failure).shownText().trimmed();
}

} // namespace

FollowState::FollowState(Request request, QObject *parent)
    : QObject(parent)
    , m_request(request ? std::move(request) : Request(sessionRequest))
{
}

void FollowState::watchSession(AuthState *auth)
{
    if (!auth)
        return;
    // 0 stands for signed out, so signing in, signing out and switching users all show up as a
    // different id.
    m_viewerId = auth->user() ? auth->user()->id() : 0;
    connect(auth, &AuthState::changed, this, [this, auth] {
        const qint64 id = auth->user() ? auth->user()->id() : 0;
        // The signal can come while the same user stays signed in; the entries are still theirs
        // and are kept.
        if (id == m_viewerId)
            return;
        m_viewerId = id;
        clear();
    });
}

bool FollowState::isFollowing(qint64 userId, bool fallback) const
{
    const auto it = m_entries.constFind(userId);
    return it == m_entries.cend() ? fallback : it->following;
}

qint64 FollowState::followerCount(qint64 userId, qint64 fallback) const
{
    const auto it = m_entries.constFind(userId);
    return it == m_entries.cend() ? fallback : it->followerCount.value_or(fallback);
}

bool FollowState::busy(qint64 userId) const
{
    const auto it = m_entries.constFind(userId);
    return it != m_entries.cend() && it->busy;
}

void FollowState::remember(qint64 userId, bool following, std::optional<qint64> followerCount)
{
    if (userId <= 0)
        return;
    Entry &entry = m_entries[userId];
    if (entry.busy)
        return;
    // A load without a count is compared by its flag alone, and the count known before stays in
    // place.
    const bool same = entry.following == following && (!followerCount || entry.followerCount == followerCount);
    entry.following = following;
    if (followerCount)
        entry.followerCount = std::max<qint64>(0, *followerCount);
    if (!same)
        bump();
}

void FollowState::clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    bump();
}

void FollowState::bump()
{
    ++m_revision;
    Q_EMIT changed();
}

QCoro::Task<FollowState::Result> FollowState::toggle(qint64 userId)
{
    if (userId <= 0 || busy(userId))
        co_return Result{};
    const LateGuard guard(this);
    Entry &entry = m_entries[userId];
    entry.busy = true;
    // An id not seen before has just got a default entry, whose flag is false, so its first toggle
    // follows.
    const bool follow = !entry.following;
    // A change of the signed-in user meanwhile empties the table: the answer then belongs to no one.
    const qint64 viewer = m_viewerId;
    bump();

    Result result;
    try {
        // The copy lives in this coroutine, so the callable outlasts the wait even if this object,
        // and m_request with it, is destroyed meanwhile.
        const Request request = m_request;
        const bool confirmed = co_await request(userId, follow);
        result.outcome = confirmed ? Outcome::Done : Outcome::Refused;
    } catch (...) {
        result.outcome = Outcome::Failed;
        result.message = failureText(std::current_exception());
    }
    // The guard has to be tested first, because the comparison after it reads a member of this
    // object.
    if (!guard || viewer != m_viewerId)
        co_return result;
    // Looked up again because entries inserted during the wait can rehash the table and leave the
    // earlier reference dangling.
    Entry &now = m_entries[userId];
    now.busy = false;
    if (result.outcome == Outcome::Done) {
        now.following = follow;
        // An unknown count stays unknown. A known 5 becomes 6 on follow or 4 on unfollow, and 0
        // stays 0 on unfollow.
        if (now.followerCount)
            now.followerCount = std::max<qint64>(0, *now.followerCount + (follow ? 1 : -1));
    }
    bump();
    if (result.outcome == Outcome::Done)
        Q_EMIT followChanged(userId, follow);
    co_return result;
}
