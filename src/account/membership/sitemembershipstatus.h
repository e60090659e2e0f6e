#pragma once

#include "siteplaninfo.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The viewer's site membership and the plans on sale, as one reply of /api/site-membership.php
// gives them (`status` or `plans`).
struct SiteMembershipStatus
{
    // The slug of the active plan; "none" when there is none.
    QString plan = QStringLiteral("none");
    qint64 daysLeft = 0;
    // Lowest level first; plans of one level keep the reply's order.
    QList<SitePlanInfo> plans;

    bool hasActivePlan() const { return plan != QLatin1String("none"); }

    // `plans` as an object keyed by slug (its values) or as a list, every element that is an object;
    // the plan from `active_plan`, else `plan` (a blank one is none); the days from
    // `days_remaining`, else `days_left`.
    static SiteMembershipStatus fromJson(const QJsonObject &reply);
};
