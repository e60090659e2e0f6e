#pragma once

#include <QJsonObject>
#include <QList>
#include <optional>

// A Zelo package on sale, as the service lists it. Amounts are whole numbers: a JSON number is
// truncated, a text of digits is read as a number, anything else is 0.
struct ZeloPackage
{
    qint64 amount = 0;
    qint64 priceToman = 0;
    // 0 when not given.
    qint64 vatToman = 0;
    qint64 gatewayToman = 0;
    qint64 discountPct = 0;
    // The package's index among the packages of the list as the service sent it (an element that is
    // no package is not one, and is not counted): what the purchase names.
    int listIndex = -1;

    // The price line: the gateway's amount when given, else the list price.
    qint64 shownPrice() const { return gatewayToman > 0 ? gatewayToman : priceToman; }
    // The detail line's amount: the price with VAT when given, else the gateway's; 0 for none.
    qint64 detailPrice() const { return vatToman > 0 ? vatToman : gatewayToman; }

    // The same package on sale: what a card shows of it, wherever it stands in its list.
    bool sameOffer(const ZeloPackage &other) const
    {
        return amount == other.amount && priceToman == other.priceToman && vatToman == other.vatToman
            && gatewayToman == other.gatewayToman && discountPct == other.discountPct;
    }
    // `package` as it stands in `list` now (its index there); none when the list holds it no more.
    static std::optional<ZeloPackage> findIn(const QList<ZeloPackage> &list, const ZeloPackage &package);

    static ZeloPackage fromJson(const QJsonObject &object, int listIndex);
    // The objects of a `packages` reply, in order, numbered from 0; other elements are dropped.
    static QList<ZeloPackage> listFromJson(const QJsonObject &body);
};
