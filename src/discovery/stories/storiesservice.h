#pragma once

#include "storiespayload.h"
#include "storycomment.h"

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QPointer>

class ApiClient;
class AuthService;
class RequestCanceller;

// The client of the service's stories endpoint: the feed, view marks, likes, comments and photo
// uploads. Holds nothing between calls; the screens make one when they need it.
//
// Failures are raised as ApiException (the reply's `error`, or the operation's own text),
// NetworkError, the token's error for the writes, or JsonReader::TypeError for a reply of the wrong
// shape. A call may outlive its service: the work keeps the client (it lives for the whole run) and
// the sign-in's token source, never the service.
class StoriesService
{
public:
    StoriesService(ApiClient &client, AuthService &auth);

    QCoro::Task<StoriesPayload> fetchFeed();
    // Never fails.
    QCoro::Task<> markViewed(qint64 storyId);
    QCoro::Task<StoryLikeResult> like(qint64 storyId);
    QCoro::Task<QList<StoryComment>> fetchComments(qint64 storyId);
    // None when the service took the comment but sent no record of it back.
    QCoro::Task<std::optional<StoryComment>> postComment(QString message, qint64 storyId);
    // Posts the photo at `filePath`. Only image files go out, recognised by their content; anything
    // else fails with "Upload failed" without a request. `canceller` hears the progress and may stop it.
    QCoro::Task<> upload(QString filePath, QPointer<RequestCanceller> canceller = {});

    static const QString path;

private:
    ServiceContext m_context;
};
