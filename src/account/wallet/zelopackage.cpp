#include "zelopackage.h"

#include "core/json/jsonreader.h"

#include <QJsonArray>

namespace {

// A number truncated, a text of digits read as one, anything else (absence included) 0. The service
// has sent prices both ways.
qint64 wholeOf(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return JsonReader::optInt(object, key).value_or(0);
    if (!value.isString())
        return 0;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

} // namespace

ZeloPackage ZeloPackage::fromJson(const QJsonObject &object, int listIndex)
{
    ZeloPackage package;
    package.amount = wholeOf(object, u"amount");
    package.priceToman = wholeOf(object, u"price_toman");
    package.vatToman = wholeOf(object, u"vat_toman");
    package.gatewayToman = wholeOf(object, u"gateway_toman");
    package.discountPct = wholeOf(object, u"discount_pct");
    package.listIndex = listIndex;
    return package;
}

std::optional<ZeloPackage> ZeloPackage::findIn(const QList<ZeloPackage> &list, const ZeloPackage &package)
{
    // Where it stood first, then anywhere: a list with the same package twice keeps the tapped one.
    if (package.listIndex >= 0 && package.listIndex < list.size() && list.at(package.listIndex).sameOffer(package))
        return list.at(package.listIndex);
    for (const ZeloPackage &p : list) {
        if (p.sameOffer(package))
            return p;
    }
    return std::nullopt;
}

QList<ZeloPackage> ZeloPackage::listFromJson(const QJsonObject &body)
{
    const QJsonValue packages = body.value(QLatin1String("packages"));
    if (!packages.isArray())
        return {};
    const QJsonArray list = packages.toArray();
    QList<ZeloPackage> kept;
    for (const QJsonValue &element : list) {
        // The service numbers the packages alone: a place that holds none is not counted.
        if (element.isObject())
            kept << fromJson(element.toObject(), int(kept.size()));
    }
    return kept;
}
