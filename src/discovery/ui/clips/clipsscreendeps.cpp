#include "clipsscreendeps.h"

#include "discovery/clips/clipsservice.h"
#include "discovery/clips/signingate.h"
#include "platform/player/qtliveplayer.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"

namespace {

ClipsScreenDeps &qmlDeps()
{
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
            const AuthState *auth = Providers::get<AuthState>();
            return auth && auth->signedIn();
        };
    }
    if (!given.signIn)
        given.signIn = [] { return askForSignIn(QStringLiteral("clips")); };
    // The channel's follow state comes from the user service; until it is part of the app a channel
    // reads as unknown, which keeps "Follow" and sends nothing.
    if (!given.fetchFollow)
        given.fetchFollow = [](QString) -> QCoro::Task<std::optional<ClipChannelFollow>> { co_return std::nullopt; };
    if (!given.setFollow)
        given.setFollow = [](qint64, bool) -> QCoro::Task<bool> { co_return false; };
    if (!given.rememberProfile) {
        given.rememberProfile = [](QString username, QString displayName, std::optional<QString> avatar) {
            LocalCacheService::instance().rememberProfile(username, displayName, avatar);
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
    return completed(qmlDeps());
}
