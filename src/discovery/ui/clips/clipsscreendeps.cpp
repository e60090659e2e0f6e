/*
 * Supplies the clip screens with their players, timers, services and account actions. completed()
 * fills each empty member with one that uses the app's own objects and leaves given members alone.
 * Screens made from QML take the shared set kept here, which setForQml() replaces; it must be set
 * before a screen is made, as the screen asks for it once, when constructed.
 */
#include "clipsscreendeps.h"

#include "account/followstate.h"
#include "account/userservice.h"
#include "core/app/appcontext.h"
#include "core/net/apiclient.h"
#include "discovery/clips/clipsservice.h"
#include "discovery/clips/signingate.h"
#include "platform/player/qtliveplayer.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"

namespace {

ClipsScreenDeps &qmlDeps()
{
    // Created on first use, with all members empty until setForQml() stores a set.
    static ClipsScreenDeps deps;
    return deps;
}

} // namespace

ClipsScreenDeps ClipsScreenDeps::completed(ClipsScreenDeps given)
{
    if (!given.players)
        given.players = [](const QUrl &url) -> LivePlayer * { return makeQtLivePlayer(url); };
    if (!given.timers)
        given.timers = zvQtTimerFactory();
    if (!given.clips)
        given.clips = [] { return std::make_shared<ClipsService>(); };
    if (!given.signedIn) {
        given.signedIn = [] {
            // Looked up on each call, so the answer follows the current session; no session object
            // counts as signed out.
            const AuthState *auth = Providers::get<AuthState>();
            return auth && auth->signedIn();
        };
    }
    if (!given.signIn)
        given.signIn = [] { return askForSignIn(QStringLiteral("clips")); };
    // The channel's follow state comes from the user service, and what it says (or a confirmed change)
    // goes to the app's follow table, so the profile page and the live header agree. A channel the
    // service does not know reads as unknown, which keeps "Follow" and sends nothing.
    if (!given.fetchFollow) {
        // The name is taken by value, so it lives in the coroutine's own frame across the wait.
        given.fetchFollow = [](QString username) -> QCoro::Task<std::optional<ClipChannelFollow>> {
            AuthState *auth = Providers::get<AuthState>();
            if (!auth)
                co_return std::nullopt;
            UserService service(zvApp().client(), auth->authService());
            const std::optional<ChannelProfile> profile = co_await service.fetchChannel(username);
            if (!profile || profile->user().id() <= 0)
                co_return std::nullopt;
            const qint64 id = profile->user().id();
            FollowState *follows = Providers::get<FollowState>();
            // Stored first and read back below, so the answer is what the follow table holds;
            // without a table the profile's own flag is used.
            if (follows)
                follows->remember(id, profile->isFollowing(), profile->followerCount());
            co_return ClipChannelFollow{.following = follows ? follows->isFollowing(id, profile->isFollowing())
                                                             : profile->isFollowing(),
                                        .userId = id};
        };
    }
    if (!given.setFollow) {
        given.setFollow = [](qint64 userId, bool follow) -> QCoro::Task<bool> {
            if (userId <= 0)
                co_return false;
            // Through the follow table, which sends it and keeps the follower count.
            if (FollowState *follows = Providers::get<FollowState>()) {
                // The table can only toggle here, so it is first told the opposite of what is
                // wanted. To follow, it records "not following" and the toggle turns that into
                // following; a stale "following" would otherwise make the same call unfollow.
                follows->remember(userId, !follow);
                const FollowState::Result result = co_await follows->toggle(userId);
                co_return result.outcome == FollowState::Outcome::Done;
            }
            AuthState *auth = Providers::get<AuthState>();
            if (!auth)
                co_return false;
            UserService service(zvApp().client(), auth->authService());
            co_return co_await (follow ? service.follow(userId) : service.unfollow(userId));
        };
    }
    if (!given.rememberProfile) {
        given.rememberProfile = [](QString username, QString displayName, std::optional<QString> avatar) {
            if (LocalCacheService *cache = LocalCacheService::forApp())
                cache->rememberProfile(username, displayName, avatar);
        };
    }
    return given;
}

void ClipsScreenDeps::setForQml(ClipsScreenDeps deps)
{
    qmlDeps() = std::move(deps);
}

ClipsScreenDeps ClipsScreenDeps::forQml()
{
    // Works on a copy: the stored set keeps its empty members, and they are filled anew for each
    // caller.
    return completed(qmlDeps());
}
