#pragma once

#include <QList>
#include <QString>

// One duration of a subscription tier and what it costs, in whole toman.
struct SubTierPrice
{
    int months = 1;
    // What the duration chip shows ("3m" when the service names none).
    QString label;
    qint64 price = 0;
    // What the gateway charges: the amount the screen shows as due.
    qint64 gatewayToman = 0;
    // Below 1: no discount.
    qint64 discountPct = 0;
    // 0: none.
    qint64 vatToman = 0;

    bool operator==(const SubTierPrice &) const = default;
};

// One tier a streamer offers: its number (1 and up), name, the subscriber emoji it unlocks and its
// durations, shortest first.
struct SubTierInfo
{
    int tier = 1;
    QString name;
    qint64 emojiCount = 0;
    QList<SubTierPrice> prices;

    bool operator==(const SubTierInfo &) const = default;
};
