#pragma once

#include "subtier.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// What one streamer offers to subscribers: the tiers (lowest first) and a badge picture per
// subscription length. A streamer who takes no subscriptions has no tiers and no badges.
class SubCatalog
{
public:
    // The empty catalogue: not enabled, no name, no tiers, no badges, the default base.
    SubCatalog();

    // Reads the tiers reply. Anything but an object is the empty catalogue; a reply whose
    // `sub_enabled` is not the JSON true is a catalogue that is not enabled (only its name is read).
    // A member of the wrong kind (a numeric name or label, a text where a number goes) raises
    // JsonReader::TypeError; tiers and prices named by anything but a number above 0 are skipped.
    static SubCatalog fromReply(const QJsonValue &body);

    // The site's folder of badge pictures: where a bare file name resolves.
    static QString defaultBadgeUrlBase();

    bool subEnabled() const { return m_subEnabled; }
    const QString &streamerName() const { return m_streamerName; }
    const QList<SubTierInfo> &tiers() const { return m_tiers; }
    // By subscription length in months.
    const QMap<int, QString> &tierBadges() const { return m_tierBadges; }
    const QString &badgeUrlBase() const { return m_badgeUrlBase; }

    // The badge picture for a subscription of `months`: an address starting with "http" as it is, a
    // file name under the base; none when that length has no badge.
    std::optional<QString> badgeUrlForMonths(int months) const;

private:
    bool m_subEnabled = false;
    QString m_streamerName;
    QList<SubTierInfo> m_tiers;
    QMap<int, QString> m_tierBadges;
    QString m_badgeUrlBase;
};
