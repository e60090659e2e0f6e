/*
 * Maps an incoming link or a tapped notice's payload to a plain action value, without opening
 * anything itself. A link must pass the scheme check and then the host check before its path is
 * cut into decoded segments, which are matched in order. Whatever fails a step returns the default
 * action, Ignore.
 */
#include "deeplinkrouter.h"

#include <QStringList>

#include <algorithm>
#include <QUrl>

namespace DeepLinkRouter {

DeepLinkAction route(const QString &link, const QString &siteUrl)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("zelvane") && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    const QString host = url.host().toLower();
    if (!host.isEmpty()) {
        const QString site = QUrl(siteUrl).host().toLower();
        const bool ours = !site.isEmpty() && (host == site || host == QStringLiteral("www.") + site);
        // An empty site host matches nothing, so http and https links that name a host are then
        // dropped.
        if (!ours && scheme != QLatin1String("zelvane"))
            return {};
    }
    // Split before decoding, so an encoded "/" stays inside its segment.
    QStringList segments;
    // "/a%2Fb/live" gives "a/b" and "live"; the empty piece before the leading slash is dropped,
    // as are blank segments.
    for (const QString &raw : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'))) {
        const QString segment = QUrl::fromPercentEncoding(raw.toUtf8());
        if (!segment.trimmed().isEmpty())
            segments << segment;
    }
    if (segments.isEmpty())
        return {};
    // Tested before the fixed words, so "clip/live" opens the live of the name "clip".
    if (segments.size() >= 2 && segments.at(1).toLower() == QLatin1String("live"))
        return {DeepLinkAction::Live, segments.first(), -1};
    const QString first = segments.first().toLower();
    // The site's clips page is "/clips"; a single clip's page is "/clip/<id>".
    if (first == QLatin1String("clip") && segments.size() >= 2) {
        bool number = false;
        const qint64 id = segments.at(1).toLongLong(&number);
        // Digits only: toLongLong would take blanks around and a sign.
        const bool digits = std::all_of(segments.at(1).cbegin(), segments.at(1).cend(),
                                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        // "clip/0", "clip/+5" and an id too big for 64 bits fall through to the clips tab.
        if (number && digits && id > 0)
            return {DeepLinkAction::Clip, {}, -1, id};
    }
    if (first == QLatin1String("clip") || first == QLatin1String("clips"))
        return {DeepLinkAction::Tab, {}, Routes::ClipsTab};
    if (first == QLatin1String("explore"))
        return {DeepLinkAction::Tab, {}, Routes::ExploreTab};
    // Uses the segment itself, not its lower-case copy, so the name keeps its letter case.
    return {DeepLinkAction::Profile, segments.first(), -1};
}

DeepLinkAction routeTap(const QString &payload)
{
    if (payload.startsWith(QLatin1String("live:"))) {
        // Skips the five characters of "live:"; a name of blanks alone is ignored.
        const QString name = payload.mid(5).trimmed();
        if (name.isEmpty())
            return {};
        return {DeepLinkAction::Live, name, -1};
    }
    if (payload.startsWith(QLatin1String("update:")))
        return {DeepLinkAction::AppUpdate, {}, -1};
    return {};
}

} // namespace DeepLinkRouter
