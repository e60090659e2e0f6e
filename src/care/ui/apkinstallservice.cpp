/*
 * Cleans a release's download address, or puts the site's default in its place, and hands it to
 * the desktop's browser, reporting failure as a returned text instead of raising it.
 */
#include "apkinstallservice.h"

#include "core/config/appconfig.h"
#include "design/views/zvlinks.h"

ApkInstallService::ApkInstallService(QObject *parent)
    : QObject(parent)
{
}

QString ApkInstallService::defaultDownloadUrl()
{
    return AppConfig::siteUrl() + QStringLiteral("/downloads/zelvane.apk");
}

QString ApkInstallService::normalizeApkUrl(const QString &url)
{
    QString text = url.trimmed();
    if (text.isEmpty())
        text = defaultDownloadUrl();
    // Keeps what stands before the first '#', so "a.apk#v2" becomes "a.apk"; the second trim
    // removes blanks that stood before the '#'.
    return text.section(QLatin1Char('#'), 0, 0).trimmed();
}

QString ApkInstallService::openWebsiteApk(const QString &url)
{
    const QString address = normalizeApkUrl(url);
    // Only http and https reach the browser (ZvLinks refuses the rest).
    if (!ZvLinks::openExternal(address))
        return QStringLiteral("Could not open download link");
    return {};
}
