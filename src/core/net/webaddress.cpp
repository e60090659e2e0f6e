#include "webaddress.h"

#include "core/config/appconfig.h"

bool WebAddress::isWebAddress(const QString &address)
{
    // Read by hand: every card of a list passes through here, and a full QUrl parse doubled the
    // list's read time.
    const QStringView a = QStringView(address).trimmed();
    qsizetype start = 0;
    if (a.startsWith(u"http://", Qt::CaseInsensitive))
        start = 7;
    else if (a.startsWith(u"https://", Qt::CaseInsensitive))
        start = 8;
    else
        return false;
    for (const QChar c : a) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return false;
    }
    qsizetype end = start;
    while (end < a.size() && a[end] != u'/' && a[end] != u'?' && a[end] != u'#')
        ++end;
    QStringView authority = a.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    return !authority.isEmpty() && !authority.startsWith(u':');
}

bool WebAddress::isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString WebAddress::upload(const QString &fileName, const QString &folder)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    // A full address is the service's own choice and is kept as sent (blanks included: the image
    // loader's own check decides whether it is followed).
    if (name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (isWebAddress(QUrl(name)))
            return name;
    }
    // Names may sit in sub-folders ("sb/gold.png"): each part is encoded on its own, and a name with a
    // "." or ".." part is refused, so nothing climbs out of the uploads folder.
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        parts << AppConfig::encodePathSegment(part);
    }
    if (parts.isEmpty())
        return {};
    QString path = AppConfig::siteUrl() + QStringLiteral("/uploads/");
    if (!folder.isEmpty())
        path += folder + QLatin1Char('/');
    return path + parts.join(QLatin1Char('/'));
}

QString WebAddress::withScheme(const QString &text)
{
    const QString link = text.trimmed();
    if (link.isEmpty())
        return {};
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return link;
    return QStringLiteral("https://") + link;
}
