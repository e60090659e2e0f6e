/*
 * Turns the service's tiers reply into a catalogue and finds badge pictures in it. Reading goes
 * from the reply to each tier and from there to each price, where a member's name is the number: a
 * tier's number or a length in months. JSON objects hand out their members in text order of the
 * names, so tiers and prices are collected first and sorted by number afterwards. Badge addresses
 * are put together only when asked for, from the stored badge text and base.
 */
#include "subcatalog.h"

#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/replyreader.h"

#include <QJsonObject>
#include <algorithm>

namespace {

// A member's name as the number it stands for; 0 (skipped) for anything but a decimal integer.
int numberNamed(const QString &key)
{
    // A number too large for int fails the conversion as well, so it is skipped just like a word.
    bool ok = false;
    const int n = key.toInt(&ok, 10);
    return ok ? n : 0;
}

SubTierPrice priceOf(int months, const QJsonObject &o)
{
    SubTierPrice p;
    p.months = months;
    p.label = JsonReader::optText(o, u"label").value_or(QString::number(months) + QLatin1Char('m'));
    p.price = JsonReader::optInt(o, u"price").value_or(0);
    // Falls back to the price read just above, so that line has to come first: a price of 90000
    // with no gateway amount gives 90000 due, not 0.
    p.gatewayToman = JsonReader::optInt(o, u"gateway_toman").value_or(p.price);
    p.discountPct = JsonReader::optInt(o, u"discount_pct").value_or(0);
    p.vatToman = JsonReader::optInt(o, u"vat_toman").value_or(0);
    return p;
}

SubTierInfo tierOf(int tier, const QJsonObject &o)
{
    SubTierInfo t;
    t.tier = tier;
    t.name = JsonReader::optText(o, u"name").value_or(QStringLiteral("Tier ") + QString::number(tier));
    t.emojiCount = JsonReader::optInt(o, u"emoji_count").value_or(0);
    const QJsonValue prices = o.value(QLatin1String("prices"));
    if (prices.isObject()) {
        const QJsonObject members = prices.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const int months = numberNamed(it.key());
            if (months > 0 && it.value().isObject())
                t.prices.append(priceOf(months, it.value().toObject()));
        }
        // As text "12" comes before "3"; sorted by number the order is 3, 12. Names that give the
        // same number, such as "03" and "3", both stay, in the order they were read.
        std::stable_sort(t.prices.begin(), t.prices.end(), [](const SubTierPrice &a, const SubTierPrice &b) { return a.months < b.months; });
    }
    return t;
}

} // namespace

SubCatalog::SubCatalog()
    : m_badgeUrlBase(defaultBadgeUrlBase())
{
}

QString SubCatalog::defaultBadgeUrlBase()
{
    return AppConfig::siteUrl() + QStringLiteral("/uploads/sub_badges/");
}

SubCatalog SubCatalog::fromReply(const QJsonValue &body)
{
    SubCatalog catalog;
    const std::optional<QJsonObject> reply = ReplyReader::object(body);
    if (!reply)
        return catalog;
    // Read before the check below, so a streamer without subscriptions still has a name.
    catalog.m_streamerName = JsonReader::optText(*reply, u"streamer_name").value_or(QString());
    // Only the JSON true: a 1 or "true" reads as a streamer without subscriptions.
    if (reply->value(QLatin1String("sub_enabled")) != QJsonValue(true))
        return catalog;
    catalog.m_subEnabled = true;

    const QJsonValue tiers = reply->value(QLatin1String("tiers"));
    if (tiers.isObject()) {
        const QJsonObject members = tiers.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const int tier = numberNamed(it.key());
            if (tier > 0 && it.value().isObject())
                catalog.m_tiers.append(tierOf(tier, it.value().toObject()));
        }
        std::stable_sort(catalog.m_tiers.begin(), catalog.m_tiers.end(),
                         [](const SubTierInfo &a, const SubTierInfo &b) { return a.tier < b.tier; });
    }

    const QJsonValue badges = reply->value(QLatin1String("tier_badges"));
    if (badges.isObject()) {
        const QJsonObject members = badges.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const int months = numberNamed(it.key());
            // A null badge is none, not a picture called "null".
            if (months <= 0 || JsonReader::absent(it.value()))
                continue;
            const QString badge = JsonReader::textForm(it.value()).trimmed();
            if (!badge.isEmpty())
                catalog.m_tierBadges.insert(months, badge);
        }
    }

    const QJsonValue base = reply->value(QLatin1String("badge_url_base"));
    // A missing or blank base keeps the default that the constructor set.
    if (base.isString() && !base.toString().trimmed().isEmpty())
        catalog.m_badgeUrlBase = base.toString().trimmed();
    return catalog;
}

std::optional<QString> SubCatalog::badgeUrlForMonths(int months) const
{
    // The length must match exactly: with badges for 3 and 6 months, asking for 4 finds an empty
    // text and gives none.
    const QString badge = m_tierBadges.value(months).trimmed();
    if (badge.isEmpty())
        return std::nullopt;
    if (badge.startsWith(QLatin1String("http")))
        return badge;
    QString file = badge;
    // Slashes are taken off the file and one is ensured on the base, so "/gold.png" under a base
    // ending in "badges" joins as "badges/gold.png".
    while (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    QString base = m_badgeUrlBase;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + file;
}
