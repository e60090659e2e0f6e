#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <optional>

// One custom chat emoji or GIF: the name written between two colons, and its picture.
class EmojiInfo
{
    Q_GADGET
    QML_VALUE_TYPE(emojiInfo)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    // Drawn as a moving picture (a GIF); the others are still.
    Q_PROPERTY(bool animated READ animated CONSTANT)

public:
    QString name;
    QString url;

    bool animated() const;
    bool operator==(const EmojiInfo &other) const { return name == other.name && url == other.url; }
};

using EmojiMap = QHash<QString, EmojiInfo>;

// One streamer's subscriber emoji, for a viewer allowed to use them.
class StreamerEmojiPack
{
    Q_GADGET
    QML_VALUE_TYPE(streamerEmojiPack)
    Q_PROPERTY(qint64 streamerId MEMBER streamerId CONSTANT)
    Q_PROPERTY(QString username MEMBER username CONSTANT)
    Q_PROPERTY(QString displayName MEMBER displayName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(bool isOwn MEMBER isOwn CONSTANT)
    Q_PROPERTY(QVariantList emojis READ emojiList CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    qint64 streamerId = 0;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    bool isOwn = false;
    QList<EmojiInfo> emojis;

    // The display name when it is not blank, else the user name.
    QString name() const;

private:
    QString avatarUrlText() const { return avatarUrl.value_or(QString()); }
    QVariantList emojiList() const;
};

Q_DECLARE_METATYPE(EmojiInfo)
Q_DECLARE_METATYPE(StreamerEmojiPack)
