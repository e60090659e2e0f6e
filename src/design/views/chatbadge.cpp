/*
 * Works out the marks beside a chat author's name from role flags, a subscriber badge and the
 * site's badges. Role marks come first in a fixed order, then site badges in the order given. A
 * partner badge anywhere in the list affects the marks before it, so it is looked for up front.
 */
#include "chatbadge.h"

#include "core/net/webaddress.h"

#include <QMetaEnum>

ChatBadge::ChatBadge(Look look, QColor color, QString imageUrl, QString name)
    : m_look(look)
    , m_color(color)
    , m_imageUrl(std::move(imageUrl))
    , m_name(std::move(name))
{
}

QString ChatBadge::lookName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Look>().valueToKey(int(m_look)));
}

bool ChatBadge::operator==(const ChatBadge &other) const
{
    // Colours are compared as ARGB, since QColor's own comparison also tells apart the same colour
    // held in different specs.
    return m_look == other.m_look && m_color.rgba() == other.m_color.rgba() && m_imageUrl == other.m_imageUrl
        && m_name == other.m_name;
}

QString ChatBadge::subscriberBadgeUrl(const QString &subBadge)
{
    // Badge names often come with a leading "/", which is no part of the file's name.
    QString name = subBadge.trimmed();
    // The size check ends the loop for a name made only of slashes. "//gold.png" becomes
    // "gold.png".
    qsizetype slashes = 0;
    while (slashes < name.size() && name.at(slashes) == u'/')
        ++slashes;
    return WebAddress::upload(name.mid(slashes), QStringLiteral("sub_badges"));
}

QList<ChatBadge> ChatBadge::forRow(bool isStreamer, bool isMod, bool isVip, bool isSubscriber,
                                   const QString &subBadge, const QList<SiteBadge> &siteBadges)
{
    QList<ChatBadge> row;
    const bool hasPartner = SiteBadge::anyPartner(siteBadges);

    // A partner's seal stands for the streamer pill.
    if (isStreamer && !hasPartner)
        row.append(ChatBadge(Look::StreamerPill));
    if (isMod)
        row.append(ChatBadge(Look::ModeratorTile, QColor::fromRgba(moderatorRgb)));
    if (isVip)
        row.append(ChatBadge(Look::VipTile, QColor::fromRgba(vipRgb)));
    // A named badge picture is enough by itself, even without the subscriber flag, and replaces
    // the star tile so that the two never appear together.
    if (!subBadge.trimmed().isEmpty())
        row.append(ChatBadge(Look::SubscriberPicture, QColor::fromRgba(subscriberRgb), subscriberBadgeUrl(subBadge)));
    else if (isSubscriber)
        row.append(ChatBadge(Look::SubscriberTile, QColor::fromRgba(subscriberRgb)));

    for (const SiteBadge &badge : siteBadges) {
        const QString &kind = badge.kind();
        // An affiliate badge adds no mark, even when it has a picture.
        if (kind == QLatin1String(SiteBadge::affiliateKind))
            continue;
        // The author's own streamer pill (or a partner seal) already says it.
        if (kind == QLatin1String(SiteBadge::streamerKind) && (isStreamer || hasPartner))
            continue;
        const QColor colour = badge.hasColor() ? badge.color() : QColor::fromRgba(siteDefaultRgb);
        // The picture is tried before the kind, so a partner badge with a picture shows that
        // instead of the seal, yet still hides the streamer pill. A kind that no branch names, an
        // empty one included, gets the star.
        if (!badge.imageUrl().isEmpty())
            row.append(ChatBadge(Look::SitePicture, colour, badge.imageUrl(), badge.name()));
        else if (kind == QLatin1String(SiteBadge::partnerKind))
            row.append(ChatBadge(Look::PartnerSeal, {}, {}, badge.name()));
        else if (kind == QLatin1String(SiteBadge::streamerKind) || kind == QLatin1String(SiteBadge::verifiedStreamerKind))
            row.append(ChatBadge(Look::StreamerPill, {}, {}, badge.name()));
        else
            row.append(ChatBadge(Look::SiteStar, colour, {}, badge.name()));
    }
    return row;
}
