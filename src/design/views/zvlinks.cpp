/*
 * Checks an address and hands it on to be opened outside the app. Both public checks rest on
 * openableUrl(), whose invalid QUrl means refused, so a link reported as openable is judged by the
 * same rule when it is opened.
 */
#include "zvlinks.h"

#include "core/net/webaddress.h"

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
    return WebAddress::isWebAddress(url) ? url : QUrl();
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
    // An empty std::function tests false, so setOpener({}) brings the desktop's opener back.
    if (const Opener &opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void ZvLinks::setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}
