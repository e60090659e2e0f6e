#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

// A user or channel account: the signed-in user, a search hit, a profile's channel, a recent profile.
// An immutable value; a changed copy comes from copyWith. QML reads every field; a text that is none
// reads there as "".
class ZvUser
{
    Q_GADGET
    QML_VALUE_TYPE(zvUser)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(QString bannerUrl READ bannerUrlText CONSTANT)
    Q_PROPERTY(QString email READ emailText CONSTANT)
    Q_PROPERTY(QString phone READ phoneText CONSTANT)
    Q_PROPERTY(QString bio READ bioText CONSTANT)
    Q_PROPERTY(QString donateLink READ donateLinkText CONSTANT)
    Q_PROPERTY(QString streamDescription READ streamDescriptionText CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin CONSTANT)
    Q_PROPERTY(bool showAdminBadge READ showAdminBadge CONSTANT)
    Q_PROPERTY(qint64 followerCount READ followerCount CONSTANT)
    Q_PROPERTY(qint64 totalViews READ totalViews CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(bool isVerified READ isVerified CONSTANT)
    Q_PROPERTY(bool isPartner READ isPartner CONSTANT)
    Q_PROPERTY(bool isStreamer READ isStreamer CONSTANT)
    Q_PROPERTY(bool isFollowing READ isFollowing CONSTANT)
    Q_PROPERTY(bool subEnabled READ subEnabled CONSTANT)
    Q_PROPERTY(QString createdAt READ createdAtText CONSTANT)
    // [{network, url}] in the networks' order.
    Q_PROPERTY(QVariantList socials READ socialsList CONSTANT)

public:
    // Network name to link, in the order of `networks`; only non-empty links.
    using Socials = QList<std::pair<QString, QString>>;

    // The social networks a profile may link to, in the order they are read and shown.
    static const QStringList &networks();

    // Everything but the identity; left out, a text is none, a flag false, a count 0.
    struct Details
    {
        std::optional<QString> avatarUrl{};
        std::optional<QString> bannerUrl{};
        std::optional<QString> email{};
        std::optional<QString> phone{};
        std::optional<QString> bio{};
        std::optional<QString> donateLink{};
        std::optional<QString> streamDescription{};
        bool isAdmin = false;
        bool showAdminBadge = false;
        qint64 followerCount = 0;
        qint64 totalViews = 0;
        bool isLive = false;
        bool isVerified = false;
        bool isPartner = false;
        bool isStreamer = false;
        bool isFollowing = false;
        bool subEnabled = false;
        std::optional<QString> createdAt{};
        Socials socials{};
    };

    // What copyWith may replace; a member left as none keeps the current value.
    struct Changes
    {
        std::optional<QString> avatarUrl{};
        std::optional<QString> bannerUrl{};
        std::optional<QString> bio{};
        std::optional<QString> displayName{};
        std::optional<QString> donateLink{};
        std::optional<QString> email{};
        std::optional<qint64> followerCount{};
        std::optional<bool> isFollowing{};
        std::optional<QString> phone{};
    };

    ZvUser() = default;
    ZvUser(qint64 id, QString username, QString displayName);
    ZvUser(qint64 id, QString username, QString displayName, Details details);

    // Reads a user from a reply of the service or from the cache form. Throws JsonReader::TypeError
    // when a value has the wrong kind: a reply of the wrong shape is a failure, not a user.
    static ZvUser fromJson(const QJsonObject &json);
    // The cache form; fromJson reads it back to the same values.
    QJsonObject toCacheJson() const;

    ZvUser copyWith(const Changes &changes) const;

    qint64 id() const { return m_id; }
    const QString &username() const { return m_username; }
    const QString &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_d.avatarUrl; }
    const std::optional<QString> &bannerUrl() const { return m_d.bannerUrl; }
    const std::optional<QString> &email() const { return m_d.email; }
    const std::optional<QString> &phone() const { return m_d.phone; }
    const std::optional<QString> &bio() const { return m_d.bio; }
    const std::optional<QString> &donateLink() const { return m_d.donateLink; }
    const std::optional<QString> &streamDescription() const { return m_d.streamDescription; }
    bool isAdmin() const { return m_d.isAdmin; }
    bool showAdminBadge() const { return m_d.showAdminBadge; }
    qint64 followerCount() const { return m_d.followerCount; }
    qint64 totalViews() const { return m_d.totalViews; }
    bool isLive() const { return m_d.isLive; }
    bool isVerified() const { return m_d.isVerified; }
    bool isPartner() const { return m_d.isPartner; }
    bool isStreamer() const { return m_d.isStreamer; }
    bool isFollowing() const { return m_d.isFollowing; }
    bool subEnabled() const { return m_d.subEnabled; }
    const std::optional<QString> &createdAt() const { return m_d.createdAt; }
    const Socials &socials() const { return m_d.socials; }
    // The link of one network, or none.
    std::optional<QString> social(const QString &network) const;

private:
    QString avatarUrlText() const { return m_d.avatarUrl.value_or(QString()); }
    QString bannerUrlText() const { return m_d.bannerUrl.value_or(QString()); }
    QString emailText() const { return m_d.email.value_or(QString()); }
    QString phoneText() const { return m_d.phone.value_or(QString()); }
    QString bioText() const { return m_d.bio.value_or(QString()); }
    QString donateLinkText() const { return m_d.donateLink.value_or(QString()); }
    QString streamDescriptionText() const { return m_d.streamDescription.value_or(QString()); }
    QString createdAtText() const { return m_d.createdAt.value_or(QString()); }
    QVariantList socialsList() const;

    qint64 m_id = 0;
    QString m_username;
    QString m_displayName;
    Details m_d;
};

Q_DECLARE_METATYPE(ZvUser)
