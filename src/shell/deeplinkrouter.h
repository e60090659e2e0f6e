#pragma once

#include "core/navigation/routes.h"

#include <QString>

// What a link into the app (`zelvane:` or the site's own pages) and a tapped notice open.
struct DeepLinkAction
{
    enum Kind {
        Ignore,
        Live,
        Tab,
        Profile,
        AppUpdate,
        Clip
    };
    Kind kind = Ignore;
    QString username; // Live, Profile: the name exactly as the link gave it, decoded
    int tab = -1; // Tab: a Routes::ShellTab
    qint64 clipId = 0; // Clip: above 0

    bool operator==(const DeepLinkAction &other) const = default;
};

namespace DeepLinkRouter {
// A link of the scheme zelvane, http or https, on the site's host (or "www." and it), on no host, or
// any host when the scheme is zelvane: "<name>/live" opens the live, "clip/<id>" that clip's page, "clip"
// or "clips" otherwise the clips tab, "explore" the explore tab, any other first segment that user's profile.
DeepLinkAction route(const QString &link, const QString &siteUrl);
// "live:<name>" opens the live, "update:<code>" the app updates page.
DeepLinkAction routeTap(const QString &payload);
} // namespace DeepLinkRouter
