/*
 * Reads one plan from its JSON object and picks the name to show for a language. Values of the
 * wrong type become empty text or 0, so a damaged field doesn't cost the rest of the plan.
 */
#include "siteplaninfo.h"

#include "core/json/jsonreader.h"

namespace {

QString textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

qint64 amountOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // Only JSON numbers count: a price sent as the string "5000" reads as 0.
    return value.isDouble() ? JsonReader::truncate(value.toDouble()) : 0;
}

} // namespace

bool SitePlanInfo::isUltra() const
{
    return slug.compare(QLatin1String("ultra"), Qt::CaseInsensitive) == 0;
}

QString SitePlanInfo::shownName(bool persian) const
{
    const QString &first = persian ? nameFa : name;
    const QString &other = persian ? name : nameFa;
    // The other name is returned as it is, so the result is blank when both names are.
    return first.trimmed().isEmpty() ? other : first;
}

SitePlanInfo SitePlanInfo::fromJson(const QJsonObject &object)
{
    SitePlanInfo plan;
    plan.slug = textOf(object, QLatin1String("slug"));
    plan.name = textOf(object, QLatin1String("name"));
    plan.nameFa = textOf(object, QLatin1String("name_fa"));
    // Only the Persian name is filled in: "Pro" with a blank `name_fa` gives "Pro" for both. A
    // blank `name` stays blank, and shownName() falls back to the Persian one.
    if (plan.nameFa.trimmed().isEmpty())
        plan.nameFa = plan.name;
    plan.priceToman = amountOf(object, QLatin1String("price_toman"));
    plan.vatToman = amountOf(object, QLatin1String("vat_toman"));
    plan.gatewayToman = amountOf(object, QLatin1String("gateway_toman"));
    plan.zeloBonus = amountOf(object, QLatin1String("zelo_bonus"));
    plan.level = amountOf(object, QLatin1String("level"));
    return plan;
}
