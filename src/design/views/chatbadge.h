#pragma once

#include "sitebadge.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>

// One mark in a chat author's badge row, as ChatBadgesRow draws it. The row's rules (which marks,
// in which order, which ones hide others) live here so they can be checked without a window.
class ChatBadge
{
    Q_GADGET
    QML_VALUE_TYPE(chatBadge)
    Q_PROPERTY(Look look READ look CONSTANT)
    // The look by name ("StreamerPill", "ModeratorTile", ...), for QML to switch on.
    Q_PROPERTY(QString lookName READ lookName CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    enum class Look {
        StreamerPill, // the gold pill
        ModeratorTile, // role tile, shield
        VipTile, // role tile, diamond
        SubscriberTile, // role tile, star
        SubscriberPicture, // the channel's subscriber badge picture; a star when it fails
        SitePicture, // a site badge's picture; the verified seal in its colour when it fails
        PartnerSeal, // the blue verified seal
        SiteStar, // star in a circle, in the badge's colour
    };
    Q_ENUM(Look)

    static constexpr QRgb moderatorRgb = 0xFF34D399;
    static constexpr QRgb vipRgb = 0xFFA78BFA;
    static constexpr QRgb subscriberRgb = 0xFFFBBF24;
    static constexpr QRgb siteDefaultRgb = 0xFF5280FF;

    ChatBadge() = default;
    ChatBadge(Look look, QColor color = {}, QString imageUrl = {}, QString name = {});

    Look look() const { return m_look; }
    QString lookName() const;
    QColor color() const { return m_color; }
    const QString &imageUrl() const { return m_imageUrl; }
    const QString &name() const { return m_name; }

    // The marks of one author, first mark first (the row puts it at its right end).
    static QList<ChatBadge> forRow(bool isStreamer, bool isMod, bool isVip, bool isSubscriber,
                                   const QString &subBadge, const QList<SiteBadge> &siteBadges);
    // A subscriber badge is a file name under the site's upload folder unless it is an http(s)
    // address already (scheme letters in lower case, as the service writes them).
    static QString subscriberBadgeUrl(const QString &subBadge);

    bool operator==(const ChatBadge &other) const;

private:
    Look m_look = Look::SiteStar;
    QColor m_color;
    QString m_imageUrl;
    QString m_name;
};

Q_DECLARE_METATYPE(ChatBadge)
