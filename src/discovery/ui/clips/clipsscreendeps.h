#pragma once

#include "core/async/zvtimer.h"
#include "platform/player/liveplayer.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ClipsService;

// Whether the viewer follows a clip's channel, and the channel's user id.
struct ClipChannelFollow
{
    bool following = false;
    qint64 userId = 0;
};

// What the clip screens wait on, talk to and play with; tests hand in their own. An empty member
// falls back to the app's.
struct ClipsScreenDeps
{
    LivePlayerFactory players;
    ZvTimerFactory timers;
    // A new service per use, as every owner makes its own.
    std::function<std::shared_ptr<ClipsService>()> clips;
    std::function<bool()> signedIn;
    // Opens sign-in and completes when it closed: whether someone is signed in now.
    std::function<QCoro::Task<bool>()> signIn;
    // The channel's profile as the user service reads it; none when it could not be had.
    std::function<QCoro::Task<std::optional<ClipChannelFollow>>(QString username)> fetchFollow;
    // Follow (true) or unfollow: whether the service took it.
    std::function<QCoro::Task<bool>(qint64 userId, bool follow)> setFollow;
    // Remembers an opened channel among the recent profiles.
    std::function<void(QString username, QString displayName, std::optional<QString> avatar)> rememberProfile;

    // `given` with its empty members filled from the app's.
    static ClipsScreenDeps completed(ClipsScreenDeps given);
    // What screens made from QML get.
    static void setForQml(ClipsScreenDeps deps);
    static ClipsScreenDeps forQml();
};
