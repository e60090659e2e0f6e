/*
 * Both values are built from the configured site address on each call, so nothing is kept between
 * requests.
 */
#include "siterequest.h"

#include "core/config/appconfig.h"

QByteArray SiteRequest::origin()
{
    return AppConfig::siteUrl().toUtf8();
}

QByteArray SiteRequest::referer(const QString &page)
{
    return (AppConfig::siteUrl() + page).toUtf8();
}

HttpHeaders SiteRequest::headers(const QString &page)
{
    return {{"Origin", origin()}, {"Referer", referer(page)}};
}
