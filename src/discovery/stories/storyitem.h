#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One story of a user: a photo or a video, with its like state. Read strictly: a key of the wrong
// JSON type fails the read with JsonReader::TypeError.
struct StoryItem
{
    qint64 id = 0;
    // As sent; only the exact "video" makes a video story.
    QString mediaType = QStringLiteral("image");
    QString mediaUrl;
    std::optional<QString> thumbUrl;
    std::optional<QString> createdAt;
    qint64 viewCount = 0;
    qint64 likeCount = 0;
    bool liked = false;
    bool seen = false;

    static StoryItem fromJson(const QJsonObject &o);
    bool isVideo() const { return mediaType == QLatin1String("video"); }
    StoryItem copyWith(qint64 newLikeCount, bool newLiked) const;
    bool operator==(const StoryItem &) const = default;
};
Q_DECLARE_METATYPE(StoryItem)
