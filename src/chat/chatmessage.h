#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class ZvUser;

// One line of a channel's chat: a message, a reply, or an event line the service writes into the chat
// (a cheer, a subscription, a follow, a notice). An immutable value whose copies share one set of
// fields (a busy chat copies lines from the service into the list and to QML often); QML reads every
// field, a text that is none reads there as "".
class ChatMessage
{
    Q_GADGET
    QML_VALUE_TYPE(chatMessage)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(qint64 userId READ userId CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(bool isStreamer READ isStreamer CONSTANT)
    Q_PROPERTY(bool isMod READ isMod CONSTANT)
    Q_PROPERTY(bool showAdminBadge READ showAdminBadge CONSTANT)
    Q_PROPERTY(bool isVip READ isVip CONSTANT)
    Q_PROPERTY(bool isSubscriber READ isSubscriber CONSTANT)
    Q_PROPERTY(QString effectiveSubBadgeFilename READ effectiveSubBadgeText CONSTANT)
    Q_PROPERTY(QString siteBadges READ siteBadgesText CONSTANT)
    Q_PROPERTY(QString createdAt READ createdAtText CONSTANT)
    Q_PROPERTY(qint64 replyToId READ replyToId CONSTANT)
    Q_PROPERTY(QString replyMessage READ replyMessageText CONSTANT)
    Q_PROPERTY(QString replyName READ replyNameText CONSTANT)
    Q_PROPERTY(bool hasReply READ hasReply CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isSystemEvent READ isSystemEvent CONSTANT)
    Q_PROPERTY(bool isZeloEvent READ isZeloEvent CONSTANT)
    Q_PROPERTY(bool isSubEvent READ isSubEvent CONSTANT)
    Q_PROPERTY(bool isGiftSubEvent READ isGiftSubEvent CONSTANT)

public:
    // Every field of a line, in the order the service documents them.
    struct Fields
    {
        qint64 id = 0;
        QString message;
        QString username;
        QString displayName;
        qint64 userId = 0;
        std::optional<QString> avatar;
        bool isStreamer = false;
        bool isMod = false;
        bool showAdminBadge = false;
        bool isVip = false;
        bool isSubscriber = false;
        std::optional<QString> subBadgeFilename;
        std::optional<QString> channelSubBadge;
        std::optional<QString> siteBadges;
        std::optional<QString> createdAt;
        qint64 replyToId = 0;
        std::optional<QString> replyMessage;
        std::optional<QString> replyUsername;
        std::optional<QString> replyDisplayName;
        QString type = QStringLiteral("chat");
    };

    ChatMessage();
    explicit ChatMessage(Fields fields);
    // Copied only, never moved: a moved-from line would hold no fields, and the lists and QML may
    // still read one. A copy is one reference count.
    ChatMessage(const ChatMessage &) = default;
    ChatMessage &operator=(const ChatMessage &) = default;
    ~ChatMessage() = default;

    // The keys of a line the chat reads, in the order the service documents them.
    enum class Key : quint8 {
        Id,
        MessageId,
        Message,
        Username,
        ExternalNickname,
        DisplayName,
        UserId,
        Avatar,
        IsStreamer,
        IsMod,
        ShowAdminBadge,
        IsVip,
        IsSubscriber,
        SubBadgeFilename,
        ChannelSubBadge,
        SiteBadges,
        CreatedAt,
        ReplyToId,
        ReplyMessage,
        ReplyUsername,
        ReplyDisplayName,
        MessageType,
        Type,
    };
    static constexpr int keyCount = int(Key::Type) + 1;
    // The key of this name (UTF-8), none for a key the chat does not read.
    static std::optional<Key> keyOf(QByteArrayView name);

    // One key's value as a reader of the line found it: none, a text, or any other JSON value (null,
    // a number, a flag, a list or an object).
    struct Value
    {
        enum Kind : quint8 {
            Absent,
            Text,
            Other
        };
        Kind kind = Absent;
        QString text;
        QJsonValue other;
    };
    using Values = std::array<Value, keyCount>;

    // Makes the line of the values found for its keys, by the line's rules: the one reading of a line,
    // whatever read its JSON. Throws JsonReader::TypeError when a text key holds anything but a text;
    // ids and flags never fail.
    static ChatMessage fromValues(Values &&values);
    // Reads a line of the chat endpoint, the push socket or the send reply (fromValues of its keys).
    static ChatMessage fromJson(const QJsonObject &json);

    // The copy shown while a message is on its way: a negative id (minus `nowMs`), the viewer as
    // author ("me" without a user) and, when answering, the answered line.
    static ChatMessage optimistic(const QString &text, const std::optional<ZvUser> &viewer,
                                  const ChatMessage *replyTo, qint64 nowMs);

    // An id as the service writes it: a number (cut toward zero) or a text of decimal digits; 0 otherwise.
    static qint64 readInt(const QJsonValue &value);
    static qint64 readInt(const Value &value);

    qint64 id() const { return m_d->id; }
    const QString &message() const { return m_d->message; }
    const QString &username() const { return m_d->username; }
    const QString &displayName() const { return m_d->displayName; }
    qint64 userId() const { return m_d->userId; }
    const std::optional<QString> &avatar() const { return m_d->avatar; }
    bool isStreamer() const { return m_d->isStreamer; }
    bool isMod() const { return m_d->isMod; }
    bool showAdminBadge() const { return m_d->showAdminBadge; }
    bool isVip() const { return m_d->isVip; }
    bool isSubscriber() const { return m_d->isSubscriber; }
    const std::optional<QString> &subBadgeFilename() const { return m_d->subBadgeFilename; }
    const std::optional<QString> &channelSubBadge() const { return m_d->channelSubBadge; }
    const std::optional<QString> &siteBadges() const { return m_d->siteBadges; }
    const std::optional<QString> &createdAt() const { return m_d->createdAt; }
    qint64 replyToId() const { return m_d->replyToId; }
    const std::optional<QString> &replyMessage() const { return m_d->replyMessage; }
    const std::optional<QString> &replyUsername() const { return m_d->replyUsername; }
    const std::optional<QString> &replyDisplayName() const { return m_d->replyDisplayName; }
    const QString &type() const { return m_d->type; }

    // A copy of the same line (not only an equal one): the cheap way to tell a line handed again.
    bool isCopyOf(const ChatMessage &other) const noexcept { return m_d == other.m_d; }

    // The display name when it is not blank, else the user name.
    QString name() const;
    std::optional<QString> effectiveSubBadgeFilename() const;
    std::optional<QString> replyName() const;
    bool hasReply() const;
    std::optional<QString> avatarUrl() const;
    bool isSystemEvent() const;
    bool isZeloEvent() const { return m_d->type == QLatin1String("zelo"); }
    bool isSubEvent() const { return m_d->type == QLatin1String("sub"); }
    bool isGiftSubEvent() const { return m_d->type == QLatin1String("gift_sub"); }

private:
    QString avatarUrlText() const { return avatarUrl().value_or(QString()); }
    QString effectiveSubBadgeText() const { return effectiveSubBadgeFilename().value_or(QString()); }
    QString siteBadgesText() const { return m_d->siteBadges.value_or(QString()); }
    QString createdAtText() const { return m_d->createdAt.value_or(QString()); }
    QString replyMessageText() const { return m_d->replyMessage.value_or(QString()); }
    QString replyNameText() const { return replyName().value_or(QString()); }

    std::shared_ptr<const Fields> m_d;
};

Q_DECLARE_METATYPE(ChatMessage)
