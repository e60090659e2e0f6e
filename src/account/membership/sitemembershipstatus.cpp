/*
 * Builds a status from a reply whose fields may come under different names or shapes. A field that
 * is missing or of the wrong type leaves the default in place, so parsing has no failure result.
 */
#include "sitemembershipstatus.h"

#include "core/json/jsonreader.h"

#include <QJsonArray>
#include <algorithm>

SiteMembershipStatus SiteMembershipStatus::fromJson(const QJsonObject &reply)
{
    SiteMembershipStatus status;
    const QJsonValue plans = reply.value(QLatin1String("plans"));
    QJsonArray elements;
    if (plans.isArray()) {
        elements = plans.toArray();
    } else if (plans.isObject()) {
        const QJsonObject bySlug = plans.toObject();
        // QJsonObject iterates in key order, so plans of the same level that come from an object
        // end up ordered by their keys.
        for (auto it = bySlug.begin(); it != bySlug.end(); ++it)
            elements.append(it.value());
    }
    for (const QJsonValue &element : std::as_const(elements)) {
        if (element.isObject())
            status.plans << SitePlanInfo::fromJson(element.toObject());
    }
    std::stable_sort(status.plans.begin(), status.plans.end(),
                     [](const SitePlanInfo &a, const SitePlanInfo &b) { return a.level < b.level; });

    for (const char *key : {"active_plan", "plan"}) {
        const QJsonValue value = reply.value(QLatin1String(key));
        if (value.isString()) {
            // A blank slug names no plan: never an "Active" pill without one.
            if (!value.toString().trimmed().isEmpty())
                status.plan = value.toString();
            // The first string found ends the search even when blank: an empty `active_plan`
            // beside a `plan` of "pro" gives "none". A null or a number moves on to the next key.
            break;
        }
    }
    for (const char *key : {"days_remaining", "days_left"}) {
        const QJsonValue value = reply.value(QLatin1String(key));
        if (value.isDouble()) {
            status.daysLeft = JsonReader::truncate(value.toDouble());
            // A 0 counts as found, so `days_remaining` 0 wins over `days_left` 5.
            break;
        }
    }
    return status;
}
