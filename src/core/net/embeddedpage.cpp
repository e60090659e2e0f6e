/*
 * Both functions put WebAddress::isWebAddress first, so what may load and what can be named rest
 * on one test.
 */
#include "embeddedpage.h"

#include "webaddress.h"

namespace EmbeddedPage {

bool mayLoad(const QUrl &url, bool mainFrame)
{
    if (WebAddress::isWebAddress(url))
        return true;
    if (mainFrame)
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

QString shownPlace(const QUrl &url)
{
    if (!WebAddress::isWebAddress(url))
        return {};
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QString place = url.host(QUrl::EncodeUnicode).toLower();
    const int port = url.port();
    // QUrl gives -1 when the address names no port. An https page on 443 shows its host alone; on
    // 80 it shows host:80.
    if (port != -1 && port != (secure ? 443 : 80))
        place += QLatin1Char(':') + QString::number(port);
    return secure ? place : QStringLiteral("http://") + place;
}

} // namespace EmbeddedPage
