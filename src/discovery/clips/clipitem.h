#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <optional>

// One clip of the feed. An immutable value: copyWith makes changed copies (a like, a new comment
// count), and the feed swaps the copy in by id. QML reads every field; a missing avatar reads "".
class ClipItem
{
    Q_GADGET
    QML_VALUE_TYPE(clipItem)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString playbackUrl READ playbackUrl CONSTANT)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl CONSTANT)
    Q_PROPERTY(QString channelUsername READ channelUsername CONSTANT)
    Q_PROPERTY(QString channelDisplayName READ channelDisplayName CONSTANT)
    Q_PROPERTY(QString channelAvatar READ channelAvatarText CONSTANT)
    Q_PROPERTY(qint64 viewCount READ viewCount CONSTANT)
    Q_PROPERTY(qint64 duration READ duration CONSTANT)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT)
    Q_PROPERTY(qint64 commentCount READ commentCount CONSTANT)
    Q_PROPERTY(bool liked READ liked CONSTANT)
    Q_PROPERTY(QString shareUrl READ shareUrl CONSTANT)

public:
    struct Fields
    {
        qint64 id = 0;
        QString title;
        QString playbackUrl;
        QString thumbnailUrl;
        QString channelUsername;
        QString channelDisplayName;
        std::optional<QString> channelAvatar;
        qint64 viewCount = 0;
        qint64 duration = 0;
        qint64 likeCount = 0;
        qint64 commentCount = 0;
        bool liked = false;
    };
    struct Changes
    {
        std::optional<qint64> commentCount{};
        std::optional<qint64> likeCount{};
        std::optional<bool> liked{};
    };

    ClipItem() = default;
    explicit ClipItem(Fields fields)
        : f(std::move(fields))
    {
    }

    // Raises JsonReader::TypeError for a value of the wrong kind.
    static ClipItem fromJson(const QJsonObject &json);
    ClipItem copyWith(const Changes &changes) const;

    qint64 id() const { return f.id; }
    const QString &title() const { return f.title; }
    const QString &playbackUrl() const { return f.playbackUrl; }
    const QString &thumbnailUrl() const { return f.thumbnailUrl; }
    const QString &channelUsername() const { return f.channelUsername; }
    const QString &channelDisplayName() const { return f.channelDisplayName; }
    const std::optional<QString> &channelAvatar() const { return f.channelAvatar; }
    QString channelAvatarText() const { return f.channelAvatar.value_or(QString()); }
    qint64 viewCount() const { return f.viewCount; }
    qint64 duration() const { return f.duration; }
    qint64 likeCount() const { return f.likeCount; }
    qint64 commentCount() const { return f.commentCount; }
    bool liked() const { return f.liked; }
    // The clip's page on the site.
    QString shareUrl() const;

    bool operator==(const ClipItem &other) const;

private:
    Fields f;
};
Q_DECLARE_METATYPE(ClipItem)

// One comment under a clip.
class ClipComment
{
    Q_GADGET
    QML_VALUE_TYPE(clipComment)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)

public:
    ClipComment() = default;
    ClipComment(QString displayName, QString message, std::optional<QString> avatarUrl)
        : m_displayName(std::move(displayName))
        , m_message(std::move(message))
        , m_avatarUrl(std::move(avatarUrl))
    {
    }

    // Raises JsonReader::TypeError for a value of the wrong kind.
    static ClipComment fromJson(const QJsonObject &json);

    const QString &displayName() const { return m_displayName; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }

private:
    QString m_displayName;
    QString m_message;
    std::optional<QString> m_avatarUrl;
};
Q_DECLARE_METATYPE(ClipComment)

// The answer to a like: the viewer's like and the clip's count as the service now has them.
struct ClipLikeResult
{
    bool liked = false;
    qint64 likeCount = 0;
};
