/*
 * Lets views start a stream prefetch or open a category page through the navigator, with the
 * link's name cleaned up first.
 */
#include "discoveryactions.h"

#include "core/navigation/navigator.h"
#include "discovery/streamsservice.h"

void DiscoveryActions::prefetch(const QString &username)
{
    StreamsService().prefetchStream(username);
}

QString DiscoveryActions::categoryOfLink(const QString &name)
{
    const QString trimmed = name.trimmed();
    // " Live " is trimmed and matches in any case, so it gives an empty name.
    if (trimmed.compare(QLatin1String("live"), Qt::CaseInsensitive) == 0)
        return {};
    return trimmed;
}

bool DiscoveryActions::openCategory(const QString &name)
{
    const QString category = categoryOfLink(name);
    Navigator *navigator = Providers::get<Navigator>();
    if (category.isEmpty() || !navigator)
        return false;
    return navigator->open(Routes::Category, {{QStringLiteral("category"), category}});
}
