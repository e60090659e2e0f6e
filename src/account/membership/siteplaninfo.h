#pragma once

#include <QJsonObject>
#include <QString>

// One monthly plan of the site membership, as the service lists it. Amounts are whole toman; a
// number is truncated, anything else reads as 0.
struct SitePlanInfo
{
    QString slug;
    QString name;
    // `name_fa`, else `name`.
    QString nameFa;
    qint64 priceToman = 0;
    // The price including value-added tax; 0 when not given.
    qint64 vatToman = 0;
    // What the gateway charges; 0 when not given.
    qint64 gatewayToman = 0;
    // Zelo added on each Zelo purchase; below 1 for none.
    qint64 zeloBonus = 0;
    // The plan's rank: plans are shown by it, lowest first.
    qint64 level = 0;

    // The top plan, whatever the letter case of its slug.
    bool isUltra() const;
    // The price line: the gateway's amount when given, else the list price.
    qint64 shownPrice() const { return gatewayToman >= 1 ? gatewayToman : priceToman; }
    // The name in the language asked for, falling back to the other one when empty.
    QString shownName(bool persian) const;

    static SitePlanInfo fromJson(const QJsonObject &object);
};
