#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The card of a channel or live stream: built by every list, drawn by every card and tile, and what
// the live screen and the mini player are opened with. An immutable value; copyWith makes changed
// copies. QML reads every field; a text that is none reads there as "".
class StreamPreview
{
    Q_GADGET
    QML_VALUE_TYPE(streamPreview)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(qint64 viewerCount READ viewerCount CONSTANT)
    Q_PROPERTY(QString displayName READ displayNameText CONSTANT)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrlText CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(QString categoryImageUrl READ categoryImageUrlText CONSTANT)
    Q_PROPERTY(QString hlsUrl READ hlsUrlText CONSTANT)
    Q_PROPERTY(QString watchUrl READ watchUrlText CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(bool isZelvane READ isZelvane CONSTANT)
    Q_PROPERTY(qint64 streamId READ streamId CONSTANT)
    Q_PROPERTY(qint64 userId READ userId CONSTANT)
    Q_PROPERTY(bool isVerified READ isVerified CONSTANT)
    Q_PROPERTY(bool isPartner READ isPartner CONSTANT)
    Q_PROPERTY(bool isStreamer READ isStreamer CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    // Every field, for building a preview with designated initialisers:
    //     StreamPreview({.username = u, .title = QStringLiteral("Live"), ...})
    // Each member has an initialiser of its own ({} at least), so that one left out is no warning.
    struct Fields
    {
        QString username{};
        QString title{};
        QString category{};
        qint64 viewerCount = 0;
        std::optional<QString> displayName{};
        std::optional<QString> thumbnailUrl{};
        std::optional<QString> avatarUrl{};
        std::optional<QString> categoryImageUrl{};
        std::optional<QString> hlsUrl{};
        std::optional<QString> watchUrl{};
        bool isLive = false;
        bool isZelvane = false;
        qint64 streamId = 0;
        qint64 userId = 0;
        bool isVerified = false;
        bool isPartner = false;
        bool isStreamer = false;
    };

    // What copyWith may replace; a member left as none keeps the current value, so nothing can be
    // cleared. The user name, addresses of play and watch, live and hosting flags, stream id and
    // streamer flag always stay.
    struct Changes
    {
        std::optional<QString> avatarUrl{};
        std::optional<QString> category{};
        std::optional<QString> categoryImageUrl{};
        std::optional<QString> displayName{};
        std::optional<bool> isPartner{};
        std::optional<bool> isVerified{};
        std::optional<QString> thumbnailUrl{};
        std::optional<QString> title{};
        std::optional<qint64> userId{};
        std::optional<qint64> viewerCount{};
    };

    StreamPreview() = default;
    explicit StreamPreview(Fields fields);

    // The readers throw JsonReader::TypeError when a value has the wrong kind; callers decide what a
    // failed read means (a failed reply, an empty cached list).
    static StreamPreview fromExploreCard(const QJsonObject &card);
    static StreamPreview fromCacheJson(const QJsonObject &entry);
    // The mobile "stream" reply: `username` is the name the request was made with, `hlsUrl` the
    // playlist address the service gave, already wrapped by the streams service.
    static StreamPreview fromStreamReply(const QJsonObject &reply, const QString &username,
                                         const std::optional<QString> &hlsUrl);

    // 17 keys; texts as strings or null, counts as integers, flags as booleans.
    QJsonObject toCacheJson() const;

    StreamPreview copyWith(const Changes &changes) const;

    // The name every card, tile, header and sheet shows: the display name unless it is blank.
    QString name() const;

    // Trimmed and without regard to case: how channels are matched across lists.
    static QString channelKey(const QString &username);

    const QString &username() const { return f.username; }
    const QString &title() const { return f.title; }
    const QString &category() const { return f.category; }
    qint64 viewerCount() const { return f.viewerCount; }
    const std::optional<QString> &displayName() const { return f.displayName; }
    const std::optional<QString> &thumbnailUrl() const { return f.thumbnailUrl; }
    const std::optional<QString> &avatarUrl() const { return f.avatarUrl; }
    const std::optional<QString> &categoryImageUrl() const { return f.categoryImageUrl; }
    const std::optional<QString> &hlsUrl() const { return f.hlsUrl; }
    const std::optional<QString> &watchUrl() const { return f.watchUrl; }
    bool isLive() const { return f.isLive; }
    bool isZelvane() const { return f.isZelvane; }
    qint64 streamId() const { return f.streamId; }
    qint64 userId() const { return f.userId; }
    bool isVerified() const { return f.isVerified; }
    bool isPartner() const { return f.isPartner; }
    bool isStreamer() const { return f.isStreamer; }
    const Fields &fields() const { return f; }

private:
    QString displayNameText() const { return f.displayName.value_or(QString()); }
    QString thumbnailUrlText() const { return f.thumbnailUrl.value_or(QString()); }
    QString avatarUrlText() const { return f.avatarUrl.value_or(QString()); }
    QString categoryImageUrlText() const { return f.categoryImageUrl.value_or(QString()); }
    QString hlsUrlText() const { return f.hlsUrl.value_or(QString()); }
    QString watchUrlText() const { return f.watchUrl.value_or(QString()); }

    Fields f;
};

Q_DECLARE_METATYPE(StreamPreview)
