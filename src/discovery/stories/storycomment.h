#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One comment under a story.
struct StoryComment
{
    QString message;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;

    // Also checks the types of the keys nothing keeps (ids and the time), like every record.
    static StoryComment fromJson(const QJsonObject &o);
    // The display name when it is not blank, else the user name.
    QString name() const;
    bool operator==(const StoryComment &) const = default;
};
Q_DECLARE_METATYPE(StoryComment)

// The like state of a story after a like request.
struct StoryLikeResult
{
    bool liked = false;
    qint64 likeCount = 0;
};
