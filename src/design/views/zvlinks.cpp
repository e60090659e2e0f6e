#include "zvlinks.h"

#include <QDesktopServices>

namespace {

ZvLinks::Opener &currentOpener()
{
    static ZvLinks::Opener opener;
    return opener;
}

} // namespace

ZvLinks::ZvLinks(QObject *parent)
    : QObject(parent)
{
}

QUrl ZvLinks::openableUrl(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.isRelative())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    if (url.host().isEmpty())
        return {};
    return url;
}

bool ZvLinks::isOpenable(const QString &address)
{
    return openableUrl(address).isValid();
}

bool ZvLinks::openExternal(const QString &address)
{
    const QUrl url = openableUrl(address);
    if (!url.isValid())
        return false;
    if (const Opener &opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void ZvLinks::setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}
