#pragma once

#include "clipitem.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class AuthService;

// The client of the service's clips endpoint: the feed page by page, view records, likes, comments,
// and cutting a clip out of a running live. Each owner makes its own, on the shared client and a
// private AuthService (its token source). Holds nothing else between calls; a call may outlive the
// service, since the running request keeps its own share of the token source.
//
// Failures are raised as ApiException or, for transport failures and statuses of 500 and more, as
// NetworkError; a clip or comment of the wrong shape raises JsonReader::TypeError.
class ClipsService
{
public:
    ClipsService(ApiClient &client, std::shared_ptr<AuthService> auth);
    // On the shared client with a token source of its own.
    ClipsService();

    static constexpr int pageSize = 10;

    QCoro::Task<QList<ClipItem>> fetchFeed(int offset, QString sort);
    // Never fails.
    QCoro::Task<> recordView(qint64 clipId);
    QCoro::Task<ClipLikeResult> toggleLike(qint64 clipId);
    QCoro::Task<QList<ClipComment>> fetchComments(qint64 clipId);
    // `message` already trimmed. None when the service stored it without handing it back.
    QCoro::Task<std::optional<ClipComment>> postComment(qint64 clipId, QString message);
    // `duration` and `endOffset` in whole seconds; the new clip's id (0 when the reply has none).
    QCoro::Task<qint64> createClip(int duration, int endOffset, qint64 streamId, QString title);

private:
    ApiClient *m_client;
    std::shared_ptr<AuthService> m_auth;
};
