#pragma once

#include "storyuserfeed.h"

// The stories feed: the users with stories, in the order sent, and whether the signed-in user may post.
struct StoriesPayload
{
    QList<StoryUserFeed> feed;
    bool canPost = false;
    bool showAdd = false;
    // Carried along; no screen shows it.
    qint64 dailyRemaining = 0;

    static StoriesPayload fromJson(const QJsonObject &o);
    bool operator==(const StoriesPayload &) const = default;
};
