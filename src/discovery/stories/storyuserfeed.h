#pragma once

#include "storyitem.h"

#include <QList>

// One user with stories, as the strip shows them and the viewer plays them.
struct StoryUserFeed
{
    qint64 userId = 0;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    bool hasUnseen = false;
    // Only stories with a media address.
    QList<StoryItem> stories;

    static StoryUserFeed fromJson(const QJsonObject &o);
    // The display name, or the user name when that is empty.
    QString label() const { return displayName.isEmpty() ? username : displayName; }
    bool operator==(const StoryUserFeed &) const = default;
};
Q_DECLARE_METATYPE(StoryUserFeed)
