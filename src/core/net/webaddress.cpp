#include "webaddress.h"

#include "core/config/appconfig.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether a typed text starts with a scheme ("name:"), as a text people type reads: a dotted name
// followed by digits up to the path ("pay.example:8443/x") is a host and its port, not a scheme.
bool startsWithScheme(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    qsizetype colon = 1;
    while (colon < text.size()
           && (isAsciiLetter(text[colon]) || isAsciiDigit(text[colon]) || text[colon] == u'+' || text[colon] == u'-'
               || text[colon] == u'.'))
        ++colon;
    if (colon == text.size() || text[colon] != u':')
        return false;
    qsizetype end = colon + 1;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    const bool port = end > colon + 1 && (end == text.size() || text[end] == u'/' || text[end] == u'?' || text[end] == u'#');
    return !(port && text.first(colon).contains(u'.'));
}

} // namespace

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

std::optional<QUrl> WebAddress::typedLink(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const QString link = startsWithScheme(typed) ? typed : QStringLiteral("https://") + typed;
    // Both readings must agree: the one by hand (no blanks or controls, a host after the scheme) and
    // the strict parse the browser is handed.
    if (!isWebAddress(link))
        return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}
