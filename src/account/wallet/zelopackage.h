#pragma once

#include <QJsonObject>
#include <QList>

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
    // The package's position in the list as the service sent it, counting every element (also
    // those the client dropped): what the purchase names.
    int listIndex = -1;

    // The price line: the gateway's amount when given, else the list price.
    qint64 shownPrice() const { return gatewayToman > 0 ? gatewayToman : priceToman; }
    // The detail line's amount: the price with VAT when given, else the gateway's; 0 for none.
    qint64 detailPrice() const { return vatToman > 0 ? vatToman : gatewayToman; }

    static ZeloPackage fromJson(const QJsonObject &object, int listIndex);
    // The objects of a `packages` reply, in order; other elements are dropped (their places still count).
    static QList<ZeloPackage> listFromJson(const QJsonObject &body);
};
