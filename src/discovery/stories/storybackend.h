#pragma once

#include "storiespayload.h"
#include "storycomment.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class RequestCanceller;

// What the story screens need of the service and the session, as calls: the app's is live(); tests
// hand in their own.
struct StoryBackend
{
    struct Me
    {
        qint64 id = 0;
        QString displayName;
        QString avatarUrl;
    };

    std::function<QCoro::Task<StoriesPayload>()> fetchFeed;
    std::function<void(qint64 storyId)> markViewed;
    std::function<QCoro::Task<StoryLikeResult>(qint64 storyId)> like;
    std::function<QCoro::Task<QList<StoryComment>>(qint64 storyId)> fetchComments;
    std::function<QCoro::Task<std::optional<StoryComment>>(QString message, qint64 storyId)> postComment;
    std::function<QCoro::Task<>(QString filePath, QPointer<RequestCanceller> canceller)> upload;
    // None while signed out.
    std::function<std::optional<Me>()> me;

    // Through StoriesService on the app's client and the session's auth service.
    static StoryBackend live();
    bool signedIn() const { return me && me().has_value(); }
};

// The text of a failure as a screen shows it (ZvError::shownText): a network failure by its kind,
// "Something went wrong" for one without a text.
QString storyFailureText(std::exception_ptr failure);
