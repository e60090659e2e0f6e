#pragma once

#include "channelprofile.h"
#include "substatus.h"
#include "core/net/servicecontext.h"
#include "core/values/streampreview.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class ApiClient;
class RequestCanceller;
class AuthService;

// The account service for channels and for the signed-in user's own profile: a channel's public
// profile with the viewer's follow state, the channels the viewer follows, the viewer's subscription
// to a streamer, follow and unfollow, the own avatar and banner uploads and the own profile fields.
//
// Made per use on the shared client and the session's sign-in service (which gives the anti-forgery
// token of every write); it keeps nothing between calls and may go while its calls run. Failures are
// raised as ApiException or NetworkError; follow and unfollow answer false instead.
class UserService
{
public:
    UserService(ApiClient &client, AuthService &auth);

    // The mobile profile action, else the older endpoint; none when neither has the user. Only a
    // transport failure of the older endpoint is raised.
    QCoro::Task<std::optional<ChannelProfile>> fetchChannel(QString username);
    // The viewer's followed channels as cards, in the service's order (at most 120). `userId` keys
    // the offline copy: a failed load answers the copy when it holds channels.
    QCoro::Task<QList<StreamPreview>> fetchFollowing(qint64 userId);
    QCoro::Task<SubStatus> subStatus(qint64 streamerId);
    // True exactly when the service answered `success` true.
    QCoro::Task<bool> follow(qint64 userId);
    QCoro::Task<bool> unfollow(qint64 userId);
    // The new picture's address as the service names it (maybe a bare file name), or none.
    // `canceller` hears the upload's progress and may stop it.
    QCoro::Task<std::optional<QString>> uploadAvatar(QString path, QPointer<RequestCanceller> canceller = {});
    QCoro::Task<std::optional<QString>> uploadBanner(QString path, QPointer<RequestCanceller> canceller = {});
    // Saves the given profile fields (display_name, email, phone, bio, donate_link).
    QCoro::Task<> updateProfile(QJsonObject fields);

    // One row of the followed list as a card. Throws JsonReader::TypeError for a value of the wrong kind.
    static StreamPreview followedRow(const QJsonObject &row);

    static constexpr int followingLimit = 120;

private:
    ServiceContext m_context;
};
